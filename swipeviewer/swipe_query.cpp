/*
 * Reads one day's swipes from its log and narrows them to a filter, and finds which days of a
 * month have a log. Both build the file path in the same way, so a day found by days_with_log() is
 * the file query_day() opens.
 */
#include "swipeviewer/swipe_query.h"

#include "common/paths.h"
#include "eventlog/log_line.h"

#include <QFileInfo>

#include <algorithm>

namespace vestra {

bool SwipeFilter::keeps(const DailyLogRecord &record) const
{
    if (by_card && record.event.card_no != card)
        return false;
    switch (direction) {
    case Direction::in:
        return record.event.third == kLogEntryWord;
    case Direction::out:
        return record.event.third == kLogExitWord;
    case Direction::all:
        return true;
    }
    return true;
}

std::optional<std::vector<DailyLogRecord>> query_day(const QString &folder, const QDate &day,
                                                     const SwipeFilter &filter)
{
    std::optional<std::vector<DailyLogRecord>> records =
        read_daily_log(join_path(folder, daily_log_name(day)));
    // A log that could not be read stays nothing, while a day whose records are all filtered out
    // gives an empty vector.
    if (records)
        std::erase_if(*records, [&](const DailyLogRecord &r) { return !filter.keeps(r); });
    return records;
}

QSet<int> days_with_log(const QString &folder, int year, int month)
{
    QSet<int> days;
    const QDate first(year, month, 1);
    // Month 13 makes first invalid, so the loop never runs and the set stays empty.
    for (int day = 1; first.isValid() && day <= first.daysInMonth(); ++day) {
        const QString log = join_path(folder, daily_log_name(QDate(year, month, day)));
        if (QFileInfo(from_native(log)).isFile())
            days.insert(day);
    }
    return days;
}

QString photo_date(const QDate &day)
{
    return day.toString(QStringLiteral("yyMMdd"));
}

} // namespace vestra
