#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// Adds a location to an open-able database: its folder, work area and empty
// segment records first, then its entry in the list, so that a crash never
// lists a location without its files. An existing location is left alone.
bool add_location(const QString &database, const QString &location, QString *error);

// Removes the location's folder, then rewrites the list without it through
// "vndp_dbs.tmp"; the last location takes the list with it. Returns the
// locations that remain.
std::optional<QStringList> delete_location(const QString &database, const QString &location,
                                           QString *error);

// Repairs every sub-folder as a location and lists them anew, in name order.
// A location whose segment records or chains are damaged gets its records
// rebuilt from the index files that are still sound.
std::optional<QStringList> repair_database(const QString &database, QString *error);

} // namespace vestra
