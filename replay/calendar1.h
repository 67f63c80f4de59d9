#pragma once

#include "calendar/month_calendar_window.h"

namespace vestra {

// The replayer's month calendar: a click on a day sets the shared date and
// closes. Days that have clips in the event folder show on yellow cells.
class calendar1 : public MonthCalendarWindow
{
public:
    // sel_date: the day last picked; null: not yet, and it becomes today.
    calendar1(QDate &sel_date, const QString &event_folder, QWidget *parent = nullptr);
};

} // namespace vestra
