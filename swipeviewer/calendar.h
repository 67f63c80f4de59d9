#pragma once

#include "calendar/month_calendar_window.h"

namespace vestra {

// The swipe viewer's month calendar: days with a swipe log are highlighted
// in light yellow.
class calendar : public MonthCalendarWindow
{
public:
    // sel_date becomes today when it is null, as the window opens.
    calendar(QDate &sel_date, MonthCalendar::LogDays log_days, QWidget *parent = nullptr);
};

} // namespace vestra
