#pragma once

#include "media/recdb/record_id.h"
#include "media/recdb/segment_index.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace vestra {

// Names and places of the files of a recording database. Paths are built
// with '/', which Qt's file functions take on every platform.

inline constexpr int kMaxDatabasePathLength = 245; // with the final separator
inline constexpr const char16_t *kLocationListName = u"vndp.dbs";
inline constexpr const char16_t *kLocationListTempName = u"vndp_dbs.tmp";
inline constexpr const char16_t *kWorkAreaName = u"workarea";

// The database folder with a final separator; nothing when it is too long.
std::optional<QString> database_folder(const QString &path);

QString location_folder(const QString &database, const QString &location);
QString segment_records_path(const QString &location_folder, const QString &location);
QString segment_index_path(const QString &location_folder, const QString &location,
                           std::uint16_t segment, std::uint32_t number);
QString work_area_path(const QString &location_folder);

// Where the file of a recording with this extension lies once committed;
// empty for identifiers outside the tree.
QString recorded_file_path(const QString &location_folder, const QString &location,
                           const RecordId &id, const char *extension = "hgd");

// The largest control files that can be sound: a ".dss" fits its reading
// buffer; the others are bounded by their 16-bit counts.
inline constexpr qint64 kMaxSegmentIndexSize = kDssBufferSize;
inline constexpr qint64 kMaxSegmentRecordsSize = 10 + 26 * 0xffff;
inline constexpr qint64 kMaxLocationListSize = 10 + 256 * 0xffff;

// Whole small file, refusing files above max_size bytes.
std::optional<QByteArray> read_small_file(const QString &path, qint64 max_size);

} // namespace vestra
