#pragma once

#include "replay/calendar_month.h"

#include <QDate>
#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vestra {

// The month calendar: a click on a day sets the shared date and closes.
// Days that have clips in the event folder show on yellow cells.
class calendar1 : public QDialog
{
    Q_OBJECT

public:
    // sel_date: the day last picked (null: not yet; the calendar starts on today).
    calendar1(QDate &sel_date, QString event_folder, QWidget *parent = nullptr);

    // Fills the 42 cells for the year in Text1 and the month in Combo1.
    void fill_grid();
    void click_cell(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_widgets();
    void step_year(int delta);

    QDate &sel_date_;
    QString event_folder_;
    std::array<CalendarCell, calendar_cell_count> cells_{};
    std::array<QLabel *, calendar_cell_count> cell_labels_{};
    QLineEdit *year_ = nullptr;
    QComboBox *month_ = nullptr;
};

} // namespace vestra
