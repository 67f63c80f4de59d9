/*
 * Starts another program of the suite from the folder that program_folder() names. The short
 * overload passes an empty argument list to the full one.
 */
#include "common/program_starter.h"

#include "common/paths.h"

#include <QFileInfo>
#include <QProcess>

namespace vestra {

bool start_sibling_program(const QString &program, QString *error)
{
    return start_sibling_program(program, {}, error);
}

bool start_sibling_program(const QString &program, const QStringList &arguments, QString *error)
{
    const QString path = join_path(program_folder(), executable_file_name(program));
    // Checked first so that a missing program gets its own message, apart from a failed start.
    if (!QFileInfo(path).isExecutable()) {
        if (error)
            *error = QStringLiteral("找不到程式 %1").arg(path);
        return false;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(working_folder());
    // A detached program outlives both this local QProcess and the caller.
    if (!process.startDetached()) {
        if (error)
            *error = QStringLiteral("無法啟動程式 %1").arg(path);
        return false;
    }
    return true;
}

} // namespace vestra
