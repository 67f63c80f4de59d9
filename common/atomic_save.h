#pragma once

#include <QByteArray>
#include <QString>

namespace vestra {

// Replaces (or creates) the file so that a crash at any point leaves either
// the old content or the new one, never a mix. On failure the old file is
// untouched and error, when given, says why. Where the folder cannot be
// written but the file can, the file is written in place instead, without
// that guarantee.
bool save_atomically(const QString &path, const QByteArray &content, QString *error = nullptr);

} // namespace vestra
