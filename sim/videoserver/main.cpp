// videoserver-sim: simulated video servers for the station, driven by line
// commands on stdin; see --help.
#include "sim/videoserver/video_server_console.h"
#include "sim/videoserver/video_server_simulator.h"

#include <QGuiApplication>
#include <QThread>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char usage[] =
    "usage: videoserver-sim [OPTION=VALUE ...] [NAME ...]\n"
    "  Starts one video server per NAME, with the options (codec=, size=, rate=, user=,\n"
    "  password=) as defaults for every server, then reads commands from stdin.\n"
    "  Every request, answer and stream packet is printed.\n";

} // namespace

int main(int argc, char **argv)
{
    // Pictures are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The exchanges are the output; FFmpeg's notes would bury them.
    av_log_set_level(AV_LOG_ERROR);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(u"--help"_qs) || args.contains(u"-h"_qs)) {
        print(QString::fromLatin1(usage) + vestra::VideoServerConsole::help);
        return 0;
    }

    vestra::VideoServerSimulator sim;
    vestra::VideoServerConsole console(sim);
    QObject::connect(&sim, &vestra::VideoServerSimulator::exchange, &print);
    QStringList names;
    QStringList options;
    for (const QString &arg : args)
        (arg.contains(u'=') ? options : names) << arg;
    const QString bad = console.set_defaults(options);
    if (!bad.isEmpty()) {
        print(bad);
        return 1;
    }
    for (const QString &name : names)
        print(console.execute(u"add "_qs + name));
    sim.start();

    // A blocking reader thread keeps stdin portable; each line runs on the
    // main thread, and servers added later start their timers at once.
    QThread *reader = QThread::create([&app, &console, &sim] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromLocal8Bit(line);
            QMetaObject::invokeMethod(&app, [&app, &console, &sim, text] {
                const int before = sim.count();
                const QString answer = console.execute(text);
                if (sim.count() > before)
                    sim.server(sim.count())->start();
                if (!answer.isEmpty())
                    print(answer);
                if (console.quit_requested())
                    app.quit();
            });
        }
    });
    reader->start();
    const int rc = QCoreApplication::exec();
    std::fflush(stdout);
    std::_Exit(rc);
}
