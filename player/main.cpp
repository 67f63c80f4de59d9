// zeleventplayer: plays and exports the full-time recordings of a door.
#include "common/program_options.h"
#include "common/ui/program_icon.h"
#include "player/zel_event_player.h"

#include <QApplication>

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(QStringLiteral("zeleventplayer"),
                                   QStringLiteral("usage: zeleventplayer\n"
                                                  "Plays the full-time recordings of a door."));
    options.process(argc, argv);
    QApplication app(argc, argv);
    vestra::set_program_icon(QStringLiteral("vestra-zeleventplayer"));
    vestra::ZelEventPlayer player;
    player.show();
    // The parameter file is asked for as soon as the window is up.
    player.start_up();
    return app.exec();
}
