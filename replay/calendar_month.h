#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace vestra {

inline constexpr int calendar_cell_count = 42; // 6 weeks of 7 days, Sunday first

struct CalendarCell
{
    int day = 0;            // 0: an empty cell
    bool has_clips = false; // the event folder holds clips of that day
    friend bool operator==(const CalendarCell &, const CalendarCell &) = default;
};

// The grid of a month: day d sits in cell d + w - 1, w the weekday of the
// 1st (0 Sunday). A year outside 100-9999 or a month outside 1-12 gives an
// empty grid.
std::array<CalendarCell, calendar_cell_count> month_cells(int year, int month,
                                                          const QString &event_folder);

// The date a cell stands for; nothing for an empty cell.
std::optional<QDate> cell_date(int year, int month, const CalendarCell &cell);

} // namespace vestra
