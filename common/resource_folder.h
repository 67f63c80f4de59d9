#pragma once

#include <QString>

namespace vestra {

// share/vestra of the prefix that program_dir (a bin folder) was installed
// into, when it is there; empty for a program run from its build tree.
QString installed_resource_folder(const QString &program_dir);

// The suite's read-only resources (sounds, icons): share/vestra beside an
// installed program, the source tree's resources/ for a built one.
QString resource_folder();

} // namespace vestra
