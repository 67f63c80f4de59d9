/*
 * Writes the files the viewer tests read: a door parameter file, one value per CRLF line, and a
 * small JPEG.
 */
#include "tests/swipeviewer/viewer_files.h"

#include "tests/support/files.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <stdexcept>

namespace vestra::testing {

QString write_viewer_door(const QString &path, const QString &log_folder,
                          const QString &photo_folder, int count)
{
    QByteArray bytes;
    for (int slot = 0; slot < count; ++slot) {
        // The folder lines appear only if count is above 17 and 19 respectively; a smaller count
        // ends the file before them.
        if (slot == 17)
            bytes += '"' + QDir::toNativeSeparators(log_folder).toUtf8() + '"';
        else if (slot == 19)
            bytes += '"' + QDir::toNativeSeparators(photo_folder).toUtf8() + '"';
        else if (slot == 0)
            bytes += "\"door\"";
        else
            bytes += "0";
        bytes += "\r\n";
    }
    write_bytes(path, bytes);
    return QDir::toNativeSeparators(path);
}

void write_photo(const QString &path)
{
    // Tests recognise the photo by this size, so a change here must reach them too.
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path, "JPEG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace vestra::testing
