#pragma once

#include <QDateTime>
#include <QString>

namespace vestra {

// A moment as dated lines show it: the system's short date, a space and the
// time to the second ("2026/12/14 04:31:24" on a Traditional Chinese desktop).
// Qt's own short date-and-time form drops the seconds in most languages.
QString date_time_text(const QDateTime &moment);

} // namespace vestra
