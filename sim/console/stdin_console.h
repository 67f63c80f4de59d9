#pragma once

#include <QString>

#include <functional>

class QCoreApplication;

namespace vestra {

// Prints one line on stdout and flushes, so a script reading the simulator
// sees every exchange as it happens.
void print_line(const QString &text);

// Runs the simulator's event loop while a reader thread takes command lines
// from stdin; each line is handled on the main thread, its answer printed.
// End of input leaves the simulator running. Does not return: the reader
// may still block in getline, so the process ends around it.
struct ConsoleCommands
{
    std::function<QString(const QString &line)> execute;
    std::function<bool()> quit_requested;
};
[[noreturn]] void run_stdin_console(QCoreApplication &app, ConsoleCommands commands);

} // namespace vestra
