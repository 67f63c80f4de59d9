#pragma once

#include <QByteArray>
#include <QString>

namespace vestra::testing {

// A door parameter file of `count` values whose reader data folder (slot 17)
// and swipe folder (slot 19) are the given folders; returns its path.
QString write_viewer_door(const QString &path, const QString &log_folder,
                          const QString &photo_folder, int count = 26);

// Writes a small stand-in photo (a JPEG of one colour) at path.
void write_photo(const QString &path);

} // namespace vestra::testing
