#pragma once

#include <QString>
#include <QStringList>

namespace vestra {

// File name of the suite's program name on this platform (".exe" on Windows).
QString executable_file_name(const QString &program);

// Starts a sibling program from this program's folder, detached, with the
// arguments given. False when it is missing or will not start; error says which.
bool start_sibling_program(const QString &program, QString *error = nullptr);
bool start_sibling_program(const QString &program, const QStringList &arguments, QString *error);

} // namespace vestra
