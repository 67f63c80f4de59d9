/*
 * Builds the paths of a database's files by joining strings, and reads small files whole.
 * database_folder() comes first: the other paths are appended to its result and to
 * location_folder()'s, which both end in a separator the joins rely on.
 */
#include "media/recdb/database_layout.h"

#include <QDir>
#include <QFile>

namespace vestra {

std::optional<QString> database_folder(const QString &path)
{
    const QString folder =
        path.endsWith(u'/') || path.endsWith(QDir::separator()) ? path : path + QDir::separator();
    // Counted with the separator: 245 characters without one make 246 and are refused. An empty
    // path would otherwise become the root.
    if (path.isEmpty() || folder.size() > kMaxDatabasePathLength)
        return std::nullopt;
    return QDir::fromNativeSeparators(folder);
}

QString location_folder(const QString &database, const QString &location)
{
    return database + location + u'/';
}

QString segment_records_path(const QString &location_folder, const QString &location)
{
    return location_folder + location + u".dsk";
}

QString segment_index_path(const QString &location_folder, const QString &location,
                           std::uint16_t segment, std::uint32_t number)
{
    // Segment 0x1f, number 0x2a gives 001f002a; a number above 0xffff simply takes more digits.
    return location_folder + location + QString::number(segment, 16).rightJustified(4, u'0')
           + QString::number(number, 16).rightJustified(4, u'0') + u".dss";
}

QString work_area_path(const QString &location_folder)
{
    return location_folder + QString::fromUtf16(kWorkAreaName) + u'/';
}

QString recorded_file_path(const QString &location_folder, const QString &location,
                           const RecordId &id, const char *extension)
{
    const std::optional<QString> folder = recording_folder(id);
    if (!folder)
        return {};
    return location_folder + *folder + u'/' + recording_name(location, id) + u'.'
           + QLatin1StringView(extension);
}

std::optional<QByteArray> read_small_file(const QString &path, qint64 max_size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > max_size)
        return std::nullopt;
    // One byte more than allowed shows a file that grew after the size test.
    QByteArray bytes = file.read(max_size + 1);
    if (bytes.size() > max_size || file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace vestra
