/*
 * Holds the rules between the player's time pickers and the playback control: the period checks,
 * the conversions between TimeParts and Qt's date and time, and the speed list with its numbers.
 */
#include "player/period_checks.h"

#include "player/record_texts.h"

using namespace Qt::StringLiterals;

namespace vestra {

std::optional<QString> period_check_message(const PeriodParts &chosen, const PeriodParts &segment,
                                            PeriodCheckBy by)
{
    // Parts compare in order: date first, then time of day.
    if (chosen.start < segment.start) {
        return (by == PeriodCheckBy::dialog ? u"The starting time could not be less than "_s
                                            : u"起始時間不可以小於"_s)
               + format_time_parts(segment.start);
    }
    if (chosen.end > segment.end)
        return u"The ending time could not be greater than "_s + format_time_parts(segment.end);
    if (chosen.end < chosen.start)
        return u"起始時間 小於 終止時間，請輸入有效時間"_s;
    return std::nullopt;
}

QDate date_of(const TimeParts &parts)
{
    // Numbers that form no calendar day give an invalid QDate rather than an error.
    return QDate(parts[0], parts[1], parts[2]);
}

QTime time_of(const TimeParts &parts)
{
    return QTime(parts[3], parts[4], parts[5]);
}

TimeParts time_parts_of(QDate date, QTime time)
{
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// speed_value() goes by position alone, so the two must change together: whole speeds at 0 to 15,
// fractions at 16 to 30, and the last item at 31.
QStringList speed_items()
{
    QStringList items;
    for (int times = 16; times >= 1; --times)
        items.append(QString::number(times) + u'X');
    for (int part = 2; part <= 16; ++part)
        items.append(u"1/"_s + QString::number(part));
    items.append(u"Free GO!"_s);
    return items;
}

int speed_value(int position)
{
    if (position < 16)
        return 16 - position;
    // Position 16 gives -2 and position 30 gives -16.
    if (position < 31)
        return -(position - 14);
    return 0;
}

} // namespace vestra
