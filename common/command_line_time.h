#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vestra {

// A moment on a command line, "YYYY-MM-DD HH:MM:SS" in the station's wall
// clock, as the programs that start one another at a time pass it.
std::optional<QDateTime> parse_command_line_time(const QString &text);
QString command_line_time(const QDateTime &moment);

// A recording started at such a moment plays from this long before it, so
// that what led up to it is seen.
inline constexpr int kLeadInSeconds = 10;

} // namespace vestra
