#pragma once

#include "eventlog/log_line.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace vestra {

// One record of a daily log read back: the time field and the event's three
// fields, as texts exactly as stored.
struct DailyLogRecord
{
    QString time;
    LogEvent event;
};

// The records of a daily log's bytes (Big5), in file order. Values are taken
// four to a record by the delimited value rules, so a line holding a comma
// outside quotes shifts the records after it as it would for any reader of
// these files; an unfinished last record is dropped.
std::vector<DailyLogRecord> parse_daily_log(const QByteArray &bytes);

// The records of the daily log at path; nothing when it cannot be opened.
std::optional<std::vector<DailyLogRecord>> read_daily_log(const QString &path);

} // namespace vestra
