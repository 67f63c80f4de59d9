#pragma once

#include "calendar/calendar_grid.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace vestra {

// The decisions behind the calendar window: the year box, the month list and
// the grid they show, and the day a click picks.
class MonthCalendar
{
public:
    // The days of a month to highlight: those with a swipe log, with clips.
    using LogDays = std::function<QSet<int>(int year, int month)>;

    explicit MonthCalendar(LogDays log_days);

    // Shows the year and month of day, or of today when day is null.
    void open(const QDate &day);

    // The year box was typed in; the grid follows with the month shown.
    void set_year_text(const QString &text);
    // The two year buttons; nothing happens while the year box holds no year.
    void step_year(int delta);
    // A month chosen in the month list, 1 to 12.
    void choose_month(int month);
    // The day of a clicked cell; nothing when the cell shows no day.
    std::optional<QDate> pick(int cell) const;

    const QString &year_text() const { return year_text_; }
    int month() const { return month_; }
    const CalendarGrid &grid() const { return grid_; }

private:
    std::optional<int> year() const;
    void fill();

    LogDays log_days_;
    QString year_text_;
    int month_ = 1;
    CalendarGrid grid_{};
};

} // namespace vestra
