/*
 * Gives the shared month calendar window the replayer's measurements and a function that tells it
 * which days have clips.
 */
#include "replay/calendar1.h"

#include "replay/clip_list.h"

namespace vestra {
namespace {

CalendarLook look()
{
    CalendarLook look;
    look.object_name = QStringLiteral("calendar1");
    look.size = {5775, 3495};
    look.year_box = {240, 120, 900, 300};
    // The two year arrows share the box's height: 120 + 150 = 270, where the lower one starts, and
    // both end at 420 like the box.
    look.year_up = {1140, 120, 240, 150};
    look.year_down = {1140, 270, 240, 150};
    look.arrow_buttons = true;
    look.year_label = {QStringLiteral("Label1"), {1440, 150, 300, 255}};
    look.month_list = {1800, 120, 700, 300};
    look.month_label = {QStringLiteral("Label2"), {2560, 150, 300, 255}};
    look.weekday_name = QStringLiteral("Label7_");
    look.weekday_top = 540;
    look.weekday_height = 255;
    look.first_cell = {120, 840};
    look.cell_size = {780, 420};
    look.cell_step = {780, 420};
    look.highlight = QColor(255, 255, 0);
    return look;
}

} // namespace

calendar1::calendar1(QDate &sel_date, const QString &event_folder, QWidget *parent)
    : MonthCalendarWindow(
        sel_date,
        [event_folder](int year, int month) { return clip_days(event_folder, year, month); },
        look(), parent)
{}

} // namespace vestra
