#pragma once

#include "eventlog/daily_log_reader.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace vestra {

// Which swipes a query keeps.
struct SwipeFilter
{
    enum class Direction { in, out, all };

    // The card box counts only while its check box is ticked; an empty box
    // then keeps only records with an empty card number.
    bool by_card = false;
    QString card;
    Direction direction = Direction::all;

    bool keeps(const DailyLogRecord &record) const;
};

// The day's records of the daily log in folder that the filter keeps, in
// file order; nothing when the day has no log.
std::optional<std::vector<DailyLogRecord>> query_day(const QString &folder, const QDate &day,
                                                     const SwipeFilter &filter);

// The days of month (1 to 12) of year that have a daily log in folder.
QSet<int> days_with_log(const QString &folder, int year, int month);

// The day as the photo names carry it, YYMMDD.
QString photo_date(const QDate &day);

} // namespace vestra
