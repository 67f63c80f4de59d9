#include "calendar/calendar_grid.h"

#include <QDate>

namespace vestra {

CalendarGrid calendar_grid(int year, int month, const QSet<int> &days_with_logs)
{
    CalendarGrid grid{};
    const QDate first(year, month, 1);
    if (!first.isValid())
        return grid;
    // Qt counts Monday 1 to Sunday 7; the grid starts on Sunday.
    const int first_column = first.dayOfWeek() % kCalendarColumns;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        CalendarCell &cell = grid[static_cast<std::size_t>(first_column + day - 1)];
        cell.day = day;
        cell.highlighted = days_with_logs.contains(day);
    }
    return grid;
}

} // namespace vestra
