/*
 * Builds a month's grid of 42 cells from one folder listing, and turns a cell back into its date.
 */
#include "replay/calendar_month.h"

#include "common/paths.h"

#include <QDir>
#include <QSet>

namespace vestra {

std::array<CalendarCell, calendar_cell_count> month_cells(int year, int month,
                                                          const QString &event_folder)
{
    std::array<CalendarCell, calendar_cell_count> cells{};
    const QDate first(year, month, 1);
    if (year < 100 || year > 9999 || !first.isValid())
        return cells;
    // One listing of the folder serves every day of the month.
    QSet<QString> days_with_clips;
    // An empty path would make QDir list the current directory.
    if (!event_folder.isEmpty()) {
        const QString month_prefix = first.toString(u"yyMM"_qs);
        for (const QString &name : QDir(from_native(event_folder))
                                       .entryList({month_prefix + u"?\?-*.hgd"_qs}, QDir::Files))
            days_with_clips.insert(name.left(6));
    }
    const int weekday = first.dayOfWeek() % 7; // Qt counts Monday 1 ... Sunday 7
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(year, month, day);
        // With the 1st on a Saturday (6), day 31 lands in cell 31 + 6 - 1 = 36, so the 42 cells
        // suffice.
        cells[day + weekday - 1] = {day, days_with_clips.contains(date.toString(u"yyMMdd"_qs))};
    }
    return cells;
}

std::optional<QDate> cell_date(int year, int month, const CalendarCell &cell)
{
    if (cell.day == 0)
        return std::nullopt;
    const QDate date(year, month, cell.day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace vestra
