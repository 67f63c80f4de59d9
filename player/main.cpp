// zeleventplayer: plays and exports the full-time recordings of a door.
#include "common/command_line_time.h"
#include "common/program_options.h"
#include "common/ui/program_icon.h"
#include "player/zel_event_player.h"

#include <QApplication>

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(
        QStringLiteral("zeleventplayer"),
        QStringLiteral("usage: zeleventplayer [PARAMFILE] [--at \"YYYY-MM-DD HH:MM:SS\"]\n"
                       "Plays the full-time recordings of a door: of PARAMFILE when given (else "
                       "it asks),\nfrom 10 seconds before the moment of --at."),
        vestra::ProgramOptions::Arguments::words);
    const QCommandLineOption at(QStringLiteral("at"),
                                QStringLiteral("Plays from 10 seconds before this moment."),
                                QStringLiteral("YYYY-MM-DD HH:MM:SS"));
    options.add(at);
    options.process(argc, argv);
    const QStringList words = options.words();
    if (words.size() > 1)
        options.fail(QStringLiteral("one parameter file at most"));
    std::optional<std::uint32_t> moment_s;
    if (options.is_set(at)) {
        const std::optional<QDateTime> moment = vestra::parse_command_line_time(options.value(at));
        if (!moment)
            options.fail(QStringLiteral("--at \"%1\" is no time of the form YYYY-MM-DD HH:MM:SS")
                             .arg(options.value(at)));
        if (words.isEmpty())
            options.fail(QStringLiteral("--at needs a parameter file"));
        // Recordings count their wall clock as if it were UTC.
        moment_s = std::uint32_t(moment->toSecsSinceEpoch());
    }

    QApplication app(argc, argv);
    vestra::set_program_icon(QStringLiteral("vestra-zeleventplayer"));
    vestra::ZelEventPlayer player;
    player.show();
    // The parameter file is opened, or asked for, as soon as the window is up.
    player.start_up(words.value(0), moment_s);
    return app.exec();
}
