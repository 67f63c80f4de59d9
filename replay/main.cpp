// vestra-replay: plays the clips recorded at a door's events.
#include "common/program_options.h"
#include "common/ui/program_icon.h"
#include "common/ui/user_prompts.h"
#include "replay/replay.h"

#include <QApplication>

// Reads the options, then shows the replay window and runs the event loop. With --clip the window
// is shown first, so that a clip that cannot be opened is reported over it; the program then
// carries on with the window open. Without the option the parameter file chooser runs before the
// window appears, and cancelling it still leads to the window.
int main(int argc, char **argv)
{
    vestra::ProgramOptions options(
        QStringLiteral("vestra-replay"),
        QStringLiteral("usage: vestra-replay [--clip PATH]\n"
                       "Plays the clips recorded at a door's events; --clip plays that clip "
                       "among its folder's."));
    const QCommandLineOption clip(QStringLiteral("clip"),
                                  QStringLiteral("Plays this clip instead of asking for a "
                                                 "parameter file."),
                                  QStringLiteral("PATH"));
    options.add(clip);
    options.process(argc, argv);
    // Has to exist before Replay, since Qt widgets cannot be created without an application
    // object.
    QApplication app(argc, argv);
    vestra::set_program_icon(QStringLiteral("vestra-replay"));
    vestra::Replay replay;
    if (options.is_set(clip)) {
        replay.show();
        if (!replay.open_clip(options.value(clip)))
            vestra::prompts().inform(&replay, QString(),
                                     QStringLiteral("找不到錄影檔 %1").arg(options.value(clip)));
    } else {
        // The parameter file is asked for before the window shows.
        replay.load_parameter_file();
        replay.show();
    }
    return app.exec();
}
