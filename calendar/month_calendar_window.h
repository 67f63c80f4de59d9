#pragma once

#include "calendar/month_calendar.h"

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vestra {

// How a program draws its month calendar; every position is in twips.
struct CalendarLook
{
    struct Named
    {
        QString name;
        QRect twips;
    };

    QString object_name;
    QString caption;
    QSize size;
    std::optional<QPoint> position; // none: where the window system puts it
    bool fixed_dialog = false;      // modal, fixed border, only a close box
    QRect year_box;
    QRect year_up;
    QRect year_down;
    bool arrow_buttons = false; // small arrow pictures instead of ▲ and ▼
    Named year_label;
    QRect month_list;
    Named month_label;
    std::optional<QRect> header_band;
    QColor header_colour;
    QString weekday_name; // with the column number 0 to 6 appended
    int weekday_top = 0;
    int weekday_height = 0;
    bool red_weekend_names = false;
    QPoint first_cell;
    QSize cell_size;
    QSize cell_step; // from one column, one row to the next
    QColor highlight;
};

// The month calendar window: a year box with two buttons, a month list and
// 42 day cells `Label8_0` to `Label8_41`, Sunday first, weekend columns in
// red; the days the caller names are highlighted. A click on a day puts it
// in sel_date and closes the window.
class MonthCalendarWindow : public QDialog
{
    Q_OBJECT

public:
    // sel_date becomes today when it holds no date, as the window opens; the
    // grid opens on its month.
    MonthCalendarWindow(QDate &sel_date, MonthCalendar::LogDays days, const CalendarLook &look,
                        QWidget *parent = nullptr);

    // A click on a day cell, by its index 0 to 41.
    void click_cell(int cell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_widgets(const CalendarLook &look);
    void show_state();

    QDate &sel_date_;
    MonthCalendar logic_;
    QLineEdit *year_box_ = nullptr;
    QComboBox *month_list_ = nullptr;
    std::array<QLabel *, kCalendarCells> cells_{};
};

} // namespace vestra
