/*
 * Gives the shared month calendar window the layout, colours and captions of the swipe viewer's
 * date picker. The constructor passes look() to the base class with the caller's date reference
 * and log-day lookup, and adds no behaviour of its own.
 */
#include "swipeviewer/calendar.h"

namespace vestra {
namespace {

CalendarLook look()
{
    CalendarLook look;
    look.object_name = QStringLiteral("calendar");
    look.caption = QStringLiteral("Form1");
    look.size = {5940, 3465};
    look.position = QPoint(6870, 4140);
    look.fixed_dialog = true;
    look.year_box = {360, 240, 960, 330};
    look.year_up = {1335, 240, 255, 165};
    // Starts where year_up ends, 240 + 165 = 405, so the two halves meet without a gap.
    look.year_down = {1335, 405, 255, 165};
    look.year_label = {QStringLiteral("year_label"), {1680, 285, 300, 255}};
    look.month_list = {2160, 240, 840, 330};
    look.month_label = {QStringLiteral("month_label"), {3090, 285, 300, 255}};
    look.header_band = QRect(0, 735, 5940, 345);
    look.header_colour = QColor(0xC0, 0xD8, 0xF0);
    look.weekday_name = QStringLiteral("weekday_");
    look.weekday_top = 780;
    look.weekday_height = 255;
    look.red_weekend_names = true;
    look.first_cell = {360, 1140};
    look.cell_size = {255, 255};
    look.cell_step = {840, 360};
    look.highlight = QColor(0xFF, 0xFF, 0xC0);
    return look;
}

} // namespace

calendar::calendar(QDate &sel_date, MonthCalendar::LogDays log_days, QWidget *parent)
    : MonthCalendarWindow(sel_date, std::move(log_days), look(), parent)
{}

} // namespace vestra
