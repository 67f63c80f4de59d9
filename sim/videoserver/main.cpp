// videoserver-sim: simulated video servers for the station, driven by line
// commands on stdin; see --help.
#include "common/program_options.h"
#include "sim/console/stdin_console.h"
#include "sim/videoserver/video_server_console.h"
#include "sim/videoserver/video_server_simulator.h"

#include <QGuiApplication>

extern "C" {
#include <libavutil/log.h>

using namespace Qt::StringLiterals;
}

namespace {

const char usage[] =
    "usage: videoserver-sim [OPTION=VALUE ...] [NAME ...]\n"
    "  Starts one video server per NAME, with the options (codec=, size=, rate=, user=,\n"
    "  password=) as defaults for every server, then reads commands from stdin.\n"
    "  Every request, answer and stream packet is printed.\n";

} // namespace

// Sets the defaults, adds the named servers, starts them and then hands over to the console loop.
// The order matters: each step works on what the one before has set up.
int main(int argc, char **argv)
{
    vestra::ProgramOptions command_line(
        u"videoserver-sim"_s, QString::fromLatin1(usage) + vestra::VideoServerConsole::help,
        vestra::ProgramOptions::Arguments::command);
    command_line.process(argc, argv);
    // Pictures are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the variable is set, because the constructor chooses the platform plugin. A
    // platform already set by the user is kept.
    QGuiApplication app(argc, argv);
    // The exchanges are the output; FFmpeg's notes would bury them.
    av_log_set_level(AV_LOG_ERROR);
    const QStringList args = command_line.words();

    vestra::VideoServerSimulator sim;
    vestra::VideoServerConsole console(sim);
    // Connected before any server is added, so that lines from the adding are printed as well.
    QObject::connect(&sim, &vestra::VideoServerSimulator::exchange, &vestra::print_line);
    QStringList names;
    QStringList options;
    // An "=" makes a word an option: with "rate=5 gate", options gets "rate=5" and names gets
    // "gate".
    for (const QString &arg : args)
        (arg.contains(u'=') ? options : names) << arg;
    // Comes before the add commands below, which rely on these defaults.
    const QString bad = console.set_defaults(options);
    if (!bad.isEmpty()) {
        vestra::print_line(bad);
        return 1;
    }
    for (const QString &name : names)
        vestra::print_line(console.execute(u"add "_s + name));
    sim.start();

    // Servers added later start their timers at once.
    const auto execute = [&console, &sim](const QString &line) {
        // The console does not say whether a line added a server, so the count before and after
        // tells. The new count is also the number by which the added server is fetched.
        const int before = sim.count();
        const QString answer = console.execute(line);
        if (sim.count() > before)
            sim.server(sim.count())->start();
        return answer;
    };
    vestra::run_stdin_console(app, {execute, [&console] { return console.quit_requested(); }});
}
