// msgclient: a remote client of the station's message service, driven by
// line commands on stdin; see --help.
#include "sim/console/stdin_console.h"
#include "sim/msgclient/client_console.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const quint16 port = args.value(2).toUShort(&ok);
    const bool help =
        args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
    if (help || (args.size() != 3 && args.size() != 6) || !ok) {
        vestra::print_line(
            QStringLiteral("usage: msgclient HOST PORT [CARD PASSWORD USER]  (reads commands "
                           "from stdin)\n")
            + vestra::ClientConsole::kHelp);
        return help ? 0 : 2;
    }
    vestra::ClientConsole console(args[1], port);
    QObject::connect(&console, &vestra::ClientConsole::line, &vestra::print_line);
    if (args.size() == 6)
        console.execute(QStringLiteral("login %1 %2 %3").arg(args[3], args[4], args[5]));
    vestra::run_stdin_console(app,
                              {[&console](const QString &line) { return console.execute(line); },
                               [&console] { return console.quit_requested(); }});
}
