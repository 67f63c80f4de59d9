#pragma once

#include <QString>

namespace vestra {

// File name of the suite's program name on this platform (".exe" on Windows).
QString executable_file_name(const QString &program);

// Starts a sibling program from this program's folder, detached and without
// arguments. False when it is missing or will not start; error says which.
bool start_sibling_program(const QString &program, QString *error = nullptr);

} // namespace vestra
