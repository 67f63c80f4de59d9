#pragma once

#include "media/recdb/recording_database.h"

#include <QList>
#include <QString>

#include <optional>

namespace vestra {

// One recorded clip of a location with the times its index entry gives.
struct PeriodFile
{
    QString path;
    Period period;
};

// The recorded clips of a location that overlap a period (times in the
// recording's wall clock, ends included), across all its segments, in
// recording order. Entries with unknown media are passed over. Nothing, with
// the reason in error, when a segment's index cannot be read.
std::optional<QList<PeriodFile>> files_in_period(const RecordingLocation &location, Period asked,
                                                 QString *error);

} // namespace vestra
