#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vestra {

// Adds a location to an open-able database: its folder, work area and empty
// segment records first, then its entry in the list, so that a crash never
// lists a location without its files. An existing location is left alone, and
// so are the files of a folder that was there before its entry.
bool add_location(const QString &database, const QString &location, QString *error);

// Removes the location's folder (a link to a folder: the link only, never
// what it points to), then rewrites the list without it through
// "vndp_dbs.tmp"; the last location takes the list with it. Returns the
// locations that remain.
std::optional<QStringList> delete_location(const QString &database, const QString &location,
                                           QString *error);

// Rebuilds a location's segment records, relinking each segment's chain
// from the index files that are still sound, when the records are missing or
// damaged or a chain cannot be followed. Says whether it rebuilt anything.
std::optional<bool> repair_location(const QString &location_folder, const QString &location,
                                    QString *error);

// The highest number that names a ".dss" file of the segment on disk, sound
// or not; 0 when there is none.
std::uint32_t highest_index_file(const QString &location_folder, const QString &location,
                                 std::uint16_t segment);

// Repairs every sub-folder as a location and lists them anew, in name order.
// A location whose segment records or chains are damaged gets its records
// rebuilt from the index files that are still sound.
std::optional<QStringList> repair_database(const QString &database, QString *error);

} // namespace vestra
