#pragma once

#include <QSet>

#include <array>

namespace vestra {

// The month calendar: six rows of seven day cells, Sunday first.
constexpr int kCalendarColumns = 7;
constexpr int kCalendarRows = 6;
constexpr int kCalendarCells = kCalendarColumns * kCalendarRows;

struct CalendarCell
{
    int day = 0; // 0: the cell shows no day
    bool highlighted = false;

    friend bool operator==(const CalendarCell &, const CalendarCell &) = default;
};

using CalendarGrid = std::array<CalendarCell, kCalendarCells>;

// The cells of month (1 to 12) of year: every day of the month in the cell of
// its weekday, the first row holding the first; the days named in
// days_with_logs highlighted. A year or month that makes no date gives an
// empty grid.
CalendarGrid calendar_grid(int year, int month, const QSet<int> &days_with_logs);

// Sunday and Saturday columns are drawn in red.
constexpr bool is_weekend_cell(int cell)
{
    const int column = cell % kCalendarColumns;
    return column == 0 || column == kCalendarColumns - 1;
}

} // namespace vestra
