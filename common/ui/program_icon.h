#pragma once

#include <QString>

namespace vestra {

// Gives every window of this program the suite's icon named name (the
// program's menu entry uses the same one).
void set_program_icon(const QString &name);

} // namespace vestra
