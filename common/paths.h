#pragma once

#include <QString>

namespace vestra {

// folder + native separator + name, without doubling a separator that
// folder already ends with. An empty folder gives name alone.
QString join_path(const QString &folder, const QString &name);

// Stored paths use the native separator; these convert for Qt's file APIs and back.
QString to_native(const QString &path);
QString from_native(const QString &path);

// The folder this program was started from, and the folder current at start.
QString program_folder();
QString working_folder();

// Points program_folder() elsewhere; empty restores the real one. Test suites
// use an empty folder so that no button starts a real sibling program.
void set_program_folder(const QString &folder);

} // namespace vestra
