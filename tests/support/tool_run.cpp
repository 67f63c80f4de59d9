/*
 * Starts a program, blocks until it exits or the time limit passes, and returns its exit code with
 * standard output and standard error kept apart.
 */
#include "tests/support/tool_run.h"

#include <QProcess>

namespace vestra::testing {

ToolRun run_tool(const QString &program, const QStringList &args,
                 const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace vestra::testing
