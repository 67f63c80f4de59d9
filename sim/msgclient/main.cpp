// msgclient: a remote client of the station's message service, driven by
// line commands on stdin; see --help.
#include "sim/console/stdin_console.h"
#include "sim/msgclient/client_console.h"

#include "common/program_options.h"

#include <QCoreApplication>

// Checks the arguments, builds the console, whose first client connects at once, and then serves
// stdin until quit is requested.
int main(int argc, char **argv)
{
    vestra::ProgramOptions options(
        QStringLiteral("msgclient"),
        QStringLiteral("usage: msgclient HOST PORT [CARD PASSWORD USER]  (reads commands "
                       "from stdin)\n")
            + vestra::ClientConsole::kHelp,
        vestra::ProgramOptions::Arguments::command);
    options.process(argc, argv);
    const QStringList args = options.words();
    // Two words only connect; five also log in. Other counts are refused before args[1] is read.
    if (args.size() != 2 && args.size() != 5)
        options.fail(QStringLiteral("HOST PORT and, to log in, CARD PASSWORD USER"));
    bool ok = false;
    const quint16 port = args[1].toUShort(&ok);
    // toUShort() also rejects numbers out of range, such as 65536.
    if (!ok)
        options.fail(QStringLiteral("PORT is a number 0-65535"));
    QCoreApplication app(argc, argv);
    vestra::ClientConsole console(args[0], port);
    QObject::connect(&console, &vestra::ClientConsole::line, &vestra::print_line);
    // Takes the same path as a typed login line, so execute() splits the words again and hands
    // them to the first client.
    if (args.size() == 5)
        console.execute(QStringLiteral("login %1 %2 %3").arg(args[2], args[3], args[4]));
    vestra::run_stdin_console(app,
                              {[&console](const QString &line) { return console.execute(line); },
                               [&console] { return console.quit_requested(); }});
}
