#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

namespace vestra::testing {

// What a command-line tool printed and how it ended.
struct ToolRun
{
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs program to its end (30 s at most) with the given environment.
ToolRun run_tool(const QString &program, const QStringList &args,
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace vestra::testing
