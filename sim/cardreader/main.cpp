// cardreader-sim: card-reader controllers for the station, driven by line
// commands on stdin; see --help.
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/cardreader/simulator_console.h"
#include "sim/console/stdin_console.h"

#include "common/program_options.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(
        QStringLiteral("cardreader-sim"),
        QStringLiteral("usage: cardreader-sim  (reads commands from stdin)\n")
            + vestra::SimulatorConsole::kHelp);
    // Runs before QCoreApplication is built, because Qt may remove arguments it recognises from
    // argc and argv.
    options.process(argc, argv);
    QCoreApplication app(argc, argv);

    vestra::CardReaderSimulator sim;
    vestra::SimulatorConsole console(sim);
    QObject::connect(&sim, &vestra::CardReaderSimulator::trace, &vestra::print_line);

    // The lambdas hold console by reference, and console refers to sim; both stay alive because
    // this call does not return, so main's locals are not destroyed.
    vestra::run_stdin_console(app,
                              {[&console](const QString &line) { return console.execute(line); },
                               [&console] { return console.quit_requested(); }});
}
