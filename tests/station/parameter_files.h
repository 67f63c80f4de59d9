#pragma once

#include <QString>

namespace vestra::testing {

// Writes a door parameter file with the new-file values and the given
// location and reader station; returns its path.
QString write_door_file(const QString &folder, const QString &name, const QString &location,
                        const QString &reader_station = QStringLiteral("0"));

} // namespace vestra::testing
