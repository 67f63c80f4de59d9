// vestra-replay: plays the clips recorded at a door's events.
#include "common/program_options.h"
#include "common/ui/program_icon.h"
#include "replay/replay.h"

#include <QApplication>

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(QStringLiteral("vestra-replay"),
                                   QStringLiteral("usage: vestra-replay\n"
                                                  "Plays the clips recorded at a door's events."));
    options.process(argc, argv);
    QApplication app(argc, argv);
    vestra::set_program_icon(QStringLiteral("vestra-replay"));
    vestra::Replay replay;
    // The parameter file is asked for before the window shows.
    replay.load_parameter_file();
    replay.show();
    return app.exec();
}
