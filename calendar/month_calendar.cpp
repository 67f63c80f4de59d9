/*
 * Keeps the year as the text of the year box and the month as a number, and refills the grid from
 * both after each accepted change. While the text holds no year from 1 to 9999 the grid is empty
 * and a pick gives nothing.
 */
#include "calendar/month_calendar.h"

#include "common/clock.h"

namespace vestra {
namespace {

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

} // namespace

MonthCalendar::MonthCalendar(LogDays log_days)
    : log_days_(std::move(log_days))
{}

void MonthCalendar::open(const QDate &day)
{
    const QDate shown = day.isValid() ? day : current_time().date();
    year_text_ = QString::number(shown.year());
    month_ = shown.month();
    fill();
}

void MonthCalendar::set_year_text(const QString &text)
{
    year_text_ = text;
    fill();
}

void MonthCalendar::step_year(int delta)
{
    const std::optional<int> current = year();
    if (!current)
        return;
    // Clamping holds the step inside the range year() accepts: 9999 plus 1 stays 9999.
    set_year_text(QString::number(std::clamp(*current + delta, kFirstYear, kLastYear)));
}

void MonthCalendar::choose_month(int month)
{
    if (month < 1 || month > 12)
        return;
    month_ = month;
    fill();
}

std::optional<QDate> MonthCalendar::pick(int cell) const
{
    if (cell < 0 || cell >= kCalendarCells)
        return std::nullopt;
    const int day = grid_[static_cast<std::size_t>(cell)].day;
    const std::optional<int> shown_year = year();
    if (day == 0 || !shown_year)
        return std::nullopt;
    // The grid was filled from this same year and month, so a day other than 0 makes a valid date.
    return QDate(*shown_year, month_, day);
}

std::optional<int> MonthCalendar::year() const
{
    bool ok = false;
    const int value = year_text_.trimmed().toInt(&ok);
    if (!ok || value < kFirstYear || value > kLastYear)
        return std::nullopt;
    return value;
}

void MonthCalendar::fill()
{
    const std::optional<int> shown_year = year();
    grid_ = shown_year ? calendar_grid(*shown_year, month_, log_days_(*shown_year, month_))
                       : CalendarGrid{};
}

} // namespace vestra
