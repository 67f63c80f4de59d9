/*
 * Builds the calendar dialog from a CalendarLook and keeps its widgets in step with a
 * MonthCalendar. Typing, the year buttons and the month list change the logic first and then call
 * show_state(), which copies year, month and grid back to the widgets. Mouse releases on the day
 * labels come in through eventFilter(), become a cell index and, when that cell holds a day, close
 * the dialog with the date stored in the caller's variable.
 */
#include "calendar/month_calendar_window.h"

#include "common/clock.h"
#include "common/twips.h"
#include "common/ui/controls.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

QRect pixels(const QRect &twips)
{
    return twips_rect(twips.x(), twips.y(), twips.width(), twips.height());
}

QAbstractButton *year_button(QWidget *parent, const CalendarLook &look, bool up)
{
    const char *name = up ? "Command1" : "Command2";
    const QRect geometry = pixels(up ? look.year_up : look.year_down);
    if (!look.arrow_buttons)
        return make_button(parent, up ? QStringLiteral("▲") : QStringLiteral("▼"), name, geometry);
    auto *button = place(new QToolButton(parent), name, geometry);
    button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    return button;
}

} // namespace

// sel_date is kept as a reference and written on a pick, so the caller's variable must outlive the
// window.
MonthCalendarWindow::MonthCalendarWindow(QDate &sel_date, MonthCalendar::LogDays days,
                                         const CalendarLook &look, QWidget *parent)
    : QDialog(parent)
    , sel_date_(sel_date)
    , logic_(std::move(days))
{
    setObjectName(look.object_name);
    setWindowTitle(look.caption);
    if (look.fixed_dialog) {
        setModal(true);
        // setWindowFlags() replaces the whole set, so the dialog type is named again along with
        // the hints.
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    }
    setFixedSize(twips_to_pixels(look.size.width()), twips_to_pixels(look.size.height()));
    if (look.position)
        move(twips_to_pixels(look.position->x()), twips_to_pixels(look.position->y()));
    // The widgets must exist before show_state() below, which uses their pointers unchecked.
    build_widgets(look);
    // This changes the caller's variable at once, so it holds today even when the dialog is closed
    // without a pick.
    if (!sel_date_.isValid())
        sel_date_ = current_time().date();
    logic_.open(sel_date_);
    show_state();
}

void MonthCalendarWindow::build_widgets(const CalendarLook &look)
{
    year_box_ = place(new QLineEdit(this), "Text1", pixels(look.year_box));
    QAbstractButton *up = year_button(this, look, true);
    QAbstractButton *down = year_button(this, look, false);
    make_label(this, QStringLiteral("年"), look.year_label.name, pixels(look.year_label.twips));
    month_list_ = place(new QComboBox(this), "Combo1", pixels(look.month_list));
    for (int month = 1; month <= 12; ++month)
        month_list_->addItem(QString::number(month));
    make_label(this, QStringLiteral("月"), look.month_label.name, pixels(look.month_label.twips));

    // The band is created before the weekday names because later siblings are stacked on top; made
    // after them, its filled background would cover them.
    if (look.header_band) {
        auto *band = make_label(this, QString(), "header_band", pixels(*look.header_band));
        band->setAutoFillBackground(true);
        band->setPalette(QPalette(look.header_colour));
    }
    const QStringList weekdays = {u"日"_s, u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s};
    for (int column = 0; column < kCalendarColumns; ++column) {
        // A name takes its x position and width from the day cells of its column, so both stay
        // aligned for any look.
        auto *day_name =
            make_label(this, weekdays[column], QString(look.weekday_name + QString::number(column)),
                       twips_rect(look.first_cell.x() + column * look.cell_step.width(),
                                  look.weekday_top, look.cell_size.width(), look.weekday_height));
        day_name->setAlignment(Qt::AlignCenter);
        if (look.red_weekend_names && is_weekend_cell(column))
            day_name->setStyleSheet(QStringLiteral("color: red;"));
    }

    for (int cell = 0; cell < kCalendarCells; ++cell) {
        // Cells are numbered row by row: cell 16 is in row 2 (16 / 7) and column 2 (16 % 7).
        const int row = cell / kCalendarColumns;
        const int column = cell % kCalendarColumns;
        QLabel *label = make_label(this, QString(), QString(u"Label8_"_s + QString::number(cell)),
                                   twips_rect(look.first_cell.x() + column * look.cell_step.width(),
                                              look.first_cell.y() + row * look.cell_step.height(),
                                              look.cell_size.width(), look.cell_size.height()));
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, is_weekend_cell(cell) ? Qt::red : Qt::black);
        palette.setColor(QPalette::Window, look.highlight);
        label->setPalette(palette);
        // A QLabel has no clicked signal, so its mouse releases are caught by this window's event
        // filter.
        label->installEventFilter(this);
        cells_[static_cast<std::size_t>(cell)] = label;
    }

    // textEdited reports typing only, not the year the window shows itself.
    connect(year_box_, &QLineEdit::textEdited, this, [this](const QString &text) {
        logic_.set_year_text(text);
        show_state();
    });
    connect(up, &QAbstractButton::clicked, this, [this] {
        logic_.step_year(+1);
        show_state();
    });
    connect(down, &QAbstractButton::clicked, this, [this] {
        logic_.step_year(-1);
        show_state();
    });
    // activated is sent only for the user's choice, so the setCurrentIndex() in show_state() does
    // not lead back here. Index 0 is month 1.
    connect(month_list_, &QComboBox::activated, this, [this](int index) {
        logic_.choose_month(index + 1);
        show_state();
    });
}

void MonthCalendarWindow::show_state()
{
    // setText() moves the cursor to the end, so equal text is left alone; otherwise each keystroke
    // in the middle of the year would throw the cursor out of place.
    if (year_box_->text() != logic_.year_text())
        year_box_->setText(logic_.year_text());
    month_list_->setCurrentIndex(logic_.month() - 1);
    for (int cell = 0; cell < kCalendarCells; ++cell) {
        const CalendarCell &shown = logic_.grid()[static_cast<std::size_t>(cell)];
        QLabel *label = cells_[static_cast<std::size_t>(cell)];
        label->setText(shown.day == 0 ? QString() : QString::number(shown.day));
        // Only an opaque cell shows its highlight.
        label->setAutoFillBackground(shown.highlighted);
    }
}

void MonthCalendarWindow::click_cell(int cell)
{
    const std::optional<QDate> day = logic_.pick(cell);
    if (!day)
        return;
    // The date is stored before accept(), so it is already there when the caller learns that the
    // dialog was accepted.
    sel_date_ = *day;
    accept();
}

bool MonthCalendarWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A cell counts as clicked when the button is released, as a button does.
    if (event->type() == QEvent::MouseButtonRelease) {
        // build_widgets() stores the labels in cell order, so the position found is the cell
        // index.
        const auto found = std::find(cells_.begin(), cells_.end(), watched);
        if (found != cells_.end()) {
            click_cell(static_cast<int>(found - cells_.begin()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vestra
