/*
 * Builds and reads the file names that link a swipe to its photos. photo_base() joins card, date
 * and time into a stem, to which the other functions add a suffix for a single photo or a numbered
 * frame.
 */
#include "swipeviewer/photo_files.h"

#include "common/paths.h"

#include <QFileInfo>

namespace vestra {
namespace {

const QString kJpeg = QStringLiteral(".jpg");

} // namespace

bool photo_exists(const QString &path)
{
    return QFileInfo(from_native(path)).isFile();
}

QString photo_base(const QString &swipe_folder, const QString &card, const QString &date,
                   const QString &time)
{
    return join_path(swipe_folder, card + u'-' + date + u'-' + time);
}

QString single_photo_path(const QString &base)
{
    return base + QStringLiteral("-C") + kJpeg;
}

QString frame_path(const QString &base, int frame)
{
    return base + u'-' + QString::number(frame) + kJpeg;
}

std::optional<int> frame_number(const QString &path)
{
    if (!path.endsWith(kJpeg) || path.size() < kJpeg.size() + 2)
        return std::nullopt;
    const QChar digit = path.at(path.size() - kJpeg.size() - 1);
    const QChar dash = path.at(path.size() - kJpeg.size() - 2);
    // Reads one digit only, so kHighestFrame must not exceed 9. A name ending in -1.jpg gives 1,
    // and one ending in -C.jpg gives nothing.
    if (dash != u'-' || digit < u'1' || digit > QChar(u'0' + kHighestFrame))
        return std::nullopt;
    return digit.digitValue();
}

std::optional<int> highest_frame_below(const QString &base, int below)
{
    // The limit itself is excluded, and gaps in the numbering are skipped.
    for (int frame = std::min(below, kHighestFrame + 1) - 1; frame >= 1; --frame) {
        if (photo_exists(frame_path(base, frame)))
            return frame;
    }
    return std::nullopt;
}

} // namespace vestra
