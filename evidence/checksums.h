#pragma once

#include <QString>

#include <optional>

namespace vestra {

// The lines of a SHA256SUMS file over every file below folder except
// `except` (a name directly in folder): the hash in lower-case hex, two
// spaces and the name relative to folder with "/" between folders, sorted by
// name, the form `sha256sum -c` checks. Nothing when a file cannot be read.
std::optional<QByteArray> sha256sums(const QString &folder, const QString &except);

} // namespace vestra
