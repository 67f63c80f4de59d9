#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vestra {

// "vndp.dbs": the header with kind 0 and the number of locations, then each
// name as a length byte and that many bytes of Big5 text. Names stay bytes
// here so that rewriting the list keeps the other entries exactly.
std::optional<QList<QByteArray>> parse_location_list(const QByteArray &bytes);
QByteArray encode_location_list(const QList<QByteArray> &names);

// The Big5 bytes of a name that can serve as a location: it becomes a folder
// name, so it must be one plain path component, and it must fit a length byte.
std::optional<QByteArray> location_name_bytes(const QString &name);

} // namespace vestra
