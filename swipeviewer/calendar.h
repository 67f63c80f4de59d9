#pragma once

#include "swipeviewer/month_calendar.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vestra {

// The month calendar: a year box with two buttons, a month list and 42 day
// cells; days with a swipe log are highlighted. A click on a day puts it in
// sel_date and closes the window.
class calendar : public QDialog
{
    Q_OBJECT

public:
    // sel_date becomes today when it is null, as the window opens.
    calendar(QDate &sel_date, MonthCalendar::LogDays log_days, QWidget *parent = nullptr);

    // Clicks on a day cell, by its index 0 to 41.
    void click_cell(int cell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_widgets();
    void show_state();

    QDate &sel_date_;
    MonthCalendar logic_;
    QLineEdit *year_box_ = nullptr;
    QComboBox *month_list_ = nullptr;
    std::array<QLabel *, kCalendarCells> cells_{};
};

} // namespace vestra
