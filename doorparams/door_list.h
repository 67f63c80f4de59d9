#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// The station's door list: one quoted parameter-file path per line.
inline constexpr char16_t kDoorListFileName[] = u"Device_Data.ze0";

// The paths in file order; nothing when the file cannot be opened. A line
// that holds no path is passed over.
std::optional<QStringList> read_door_list(const QString &path);

// Replaces the list atomically. A path with a character Big5 cannot hold is
// refused, naming the characters, and the old list stays.
bool write_door_list(const QString &path, const QStringList &parameter_files,
                     QString *error = nullptr);

} // namespace vestra
