#pragma once

#include "media/recdb/recording_database.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vestra {

// The recorded files the index of a location of db holds, in its order.
inline QStringList indexed_recordings(const QString &db, const QString &location)
{
    QString error;
    const auto opened = RecordingDatabase::open(db, false, &error);
    const auto place = opened ? opened->open_location(location, &error) : std::nullopt;
    EXPECT_TRUE(place) << error.toStdString();
    const auto entries = place ? place->entries(0, &error) : std::nullopt;
    EXPECT_TRUE(entries) << error.toStdString();
    QStringList paths;
    for (const DssEntry &entry : entries.value_or(QList<DssEntry>()))
        paths.append(place->recorded_file(entry.id));
    return paths;
}

} // namespace vestra
