#pragma once

#include "evidence/evidence_window.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// The full-time recordings of a door's location that overlap a window, read
// from its database without changing anything there. Nothing, with why set,
// when the database or the location cannot be read; an empty list when
// nothing is recorded then.
std::optional<QStringList> recorded_files_in_window(const QString &fulltime_folder,
                                                    const QString &location,
                                                    const EvidenceWindow &window, QString *why);

// The window in the local milliseconds an export takes, the last second whole.
qint64 export_from_ms(const EvidenceWindow &window);
qint64 export_to_ms(const EvidenceWindow &window);

} // namespace vestra
