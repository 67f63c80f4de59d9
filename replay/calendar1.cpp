#include "replay/calendar1.h"

#include "common/clock.h"
#include "common/twips.h"
#include "common/ui/controls.h"
#include "replay/clip_list.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace vestra {
namespace {

constexpr int cell_left = 120;
constexpr int cell_top = 840;
constexpr int cell_width = 780;
constexpr int cell_height = 420;

} // namespace

calendar1::calendar1(QDate &sel_date, const QString &event_folder, QWidget *parent)
    : QDialog(parent)
    , sel_date_(sel_date)
    , logic_([event_folder](int year, int month) { return clip_days(event_folder, year, month); })
{
    setObjectName(QStringLiteral("calendar1"));
    setWindowTitle(QString());
    setFixedSize(twips_to_pixels(5775), twips_to_pixels(3495));
    build_widgets();
    if (sel_date_.isNull())
        sel_date_ = current_time().date();
    // The grid opens on the month of the day last picked.
    logic_.open(sel_date_);
    show_state();
}

void calendar1::build_widgets()
{
    year_ = place(new QLineEdit(this), "Text1", twips_rect(240, 120, 900, 300));
    auto *up = place(new QToolButton(this), "Command1", twips_rect(1140, 120, 240, 150));
    up->setArrowType(Qt::UpArrow);
    auto *down = place(new QToolButton(this), "Command2", twips_rect(1140, 270, 240, 150));
    down->setArrowType(Qt::DownArrow);
    make_label(this, QStringLiteral("年"), "Label1", twips_rect(1440, 150, 300, 255));
    month_ = place(new QComboBox(this), "Combo1", twips_rect(1800, 120, 700, 300));
    for (int month = 1; month <= 12; ++month)
        month_->addItem(QString::number(month));
    make_label(this, QStringLiteral("月"), "Label2", twips_rect(2560, 150, 300, 255));

    const QStringList weekdays = {u"日"_qs, u"一"_qs, u"二"_qs, u"三"_qs,
                                  u"四"_qs, u"五"_qs, u"六"_qs};
    for (int column = 0; column < kCalendarColumns; ++column) {
        auto *heading =
            make_label(this, weekdays[column], QString(u"Label7_"_qs + QString::number(column)),
                       twips_rect(cell_left + column * cell_width, 540, cell_width, 255));
        heading->setAlignment(Qt::AlignCenter);
    }
    for (int index = 0; index < kCalendarCells; ++index) {
        const int row = index / kCalendarColumns;
        const int column = index % kCalendarColumns;
        QLabel *cell =
            make_label(this, QString(), QString(u"Label8_"_qs + QString::number(index)),
                       twips_rect(cell_left + column * cell_width, cell_top + row * cell_height,
                                  cell_width, cell_height));
        cell->setAlignment(Qt::AlignCenter);
        QPalette palette = cell->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 0));
        palette.setColor(QPalette::WindowText,
                         is_weekend_cell(index) ? QColor(Qt::red) : QColor(Qt::black));
        cell->setPalette(palette);
        cell->installEventFilter(this);
        cells_[std::size_t(index)] = cell;
    }

    // textEdited reports typing only, not the year the window shows itself.
    connect(year_, &QLineEdit::textEdited, this, [this](const QString &text) {
        logic_.set_year_text(text);
        show_state();
    });
    connect(month_, &QComboBox::activated, this, [this](int index) {
        logic_.choose_month(index + 1);
        show_state();
    });
    connect(up, &QToolButton::clicked, this, [this] {
        logic_.step_year(1);
        show_state();
    });
    connect(down, &QToolButton::clicked, this, [this] {
        logic_.step_year(-1);
        show_state();
    });
}

void calendar1::show_state()
{
    if (year_->text() != logic_.year_text())
        year_->setText(logic_.year_text());
    month_->setCurrentIndex(logic_.month() - 1);
    for (int index = 0; index < kCalendarCells; ++index) {
        const CalendarCell &shown = logic_.grid()[std::size_t(index)];
        QLabel *cell = cells_[std::size_t(index)];
        cell->setText(shown.day ? QString::number(shown.day) : QString());
        // Only an opaque cell shows its yellow background.
        cell->setAutoFillBackground(shown.highlighted);
    }
}

void calendar1::click_cell(int index)
{
    const std::optional<QDate> day = logic_.pick(index);
    if (!day)
        return;
    sel_date_ = *day;
    accept();
}

bool calendar1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto cell = std::find(cells_.begin(), cells_.end(), watched);
        if (cell != cells_.end()) {
            click_cell(int(cell - cells_.begin()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vestra
