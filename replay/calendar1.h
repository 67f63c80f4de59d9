#pragma once

#include "swipeviewer/month_calendar.h"

#include <QDate>
#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vestra {

// The replayer's month calendar: a click on a day sets the shared date and
// closes. Days that have clips in the event folder show on yellow cells.
class calendar1 : public QDialog
{
    Q_OBJECT

public:
    // sel_date: the day last picked; null: not yet, and it becomes today.
    calendar1(QDate &sel_date, const QString &event_folder, QWidget *parent = nullptr);

    // A click on a day cell, by its index 0 to 41.
    void click_cell(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_widgets();
    void show_state();

    QDate &sel_date_;
    MonthCalendar logic_;
    std::array<QLabel *, kCalendarCells> cells_{};
    QLineEdit *year_ = nullptr;
    QComboBox *month_ = nullptr;
};

} // namespace vestra
