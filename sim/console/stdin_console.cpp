/*
 * Reads stdin on a second thread and passes the lines through Qt's event queue, so commands run in
 * input order, between the simulator's own events.
 */
#include "sim/console/stdin_console.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace vestra {

void print_line(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void run_stdin_console(QCoreApplication &app, ConsoleCommands commands)
{
    // A blocking reader thread keeps stdin portable.
    QThread *reader = QThread::create([&app, &commands] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromLocal8Bit(line);
            // Called from another thread, so Qt queues the lambda for app's thread. text is
            // captured by value because the reader moves on to the next line meanwhile.
            QMetaObject::invokeMethod(&app, [&app, &commands, text] {
                const QString answer = commands.execute(text);
                if (!answer.isEmpty())
                    print_line(answer);
                if (commands.quit_requested())
                    app.quit();
            });
        }
    });
    reader->start();
    const int rc = QCoreApplication::exec();
    // _Exit need not flush stdio buffers and runs no destructors, so pending output is written
    // first.
    std::fflush(stdout);
    std::_Exit(rc);
}

} // namespace vestra
