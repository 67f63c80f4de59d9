// cardreader-sim: card-reader controllers for the station, driven by line
// commands on stdin; see --help.
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/cardreader/simulator_console.h"

#include <QCoreApplication>
#include <QThread>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        print(QStringLiteral("usage: cardreader-sim  (reads commands from stdin)\n")
              + vestra::SimulatorConsole::kHelp);
        return 0;
    }

    vestra::CardReaderSimulator sim;
    vestra::SimulatorConsole console(sim);
    QObject::connect(&sim, &vestra::CardReaderSimulator::trace, &print);

    // A blocking reader thread keeps stdin portable; each line runs on the
    // main thread. End of input leaves the controllers running.
    QThread *reader = QThread::create([&app, &console] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromLocal8Bit(line);
            QMetaObject::invokeMethod(&app, [&app, &console, text] {
                const QString answer = console.execute(text);
                if (!answer.isEmpty())
                    print(answer);
                if (console.quit_requested())
                    app.quit();
            });
        }
    });
    reader->start();
    const int rc = QCoreApplication::exec();
    // The reader may still block in getline; the process ends around it.
    std::fflush(stdout);
    std::_Exit(rc);
}
