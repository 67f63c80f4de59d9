/*
 * Turns drive sizes in bytes into the megabyte figures on show, and finds the drive behind a
 * folder path even when its folders are still to be created.
 */
#include "setup/drive_space.h"

#include "common/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace vestra {
namespace {

constexpr qint64 kBytesPerMb = 1024000;

} // namespace

SpaceFigures space_figures(const DriveSpace &drive)
{
    // Both divisions drop the remainder: 10,240,000,000 free bytes give 5000.
    return {drive.total_bytes / kBytesPerMb, drive.free_bytes / (2 * kBytesPerMb)};
}

qint64 capacity_for_slider(const SpaceFigures &figures, int slider)
{
    return figures.free_half_mb * slider / 100;
}

std::optional<DriveSpace> measure_drive_space(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    QFileInfo place(QDir(from_native(folder)).absolutePath());
    // Climbs to the nearest existing ancestor; a root is its own parent, which ends the climb.
    while (!place.exists()) {
        const QString parent = place.absolutePath();
        if (parent == place.absoluteFilePath())
            return std::nullopt;
        place = QFileInfo(parent);
    }
    const QStorageInfo storage(place.absoluteFilePath());
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return DriveSpace{storage.bytesTotal(), storage.bytesFree()};
}

} // namespace vestra
