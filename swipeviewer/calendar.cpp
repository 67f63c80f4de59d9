#include "swipeviewer/calendar.h"

#include "common/clock.h"
#include "common/twips.h"
#include "common/ui/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace vestra {
namespace {

constexpr std::array<int, kCalendarRows> kRowTops = {1140, 1500, 1860, 2220, 2580, 2940};
constexpr std::array<int, kCalendarColumns> kColumnLefts = {360,  1200, 2040, 2880,
                                                            3720, 4560, 5400};
constexpr int kCellSize = 255;
constexpr int kHeaderTop = 780;
const QColor kHighlight(0xFF, 0xFF, 0xC0);

} // namespace

calendar::calendar(QDate &sel_date, MonthCalendar::LogDays log_days, QWidget *parent)
    : QDialog(parent)
    , sel_date_(sel_date)
    , logic_(std::move(log_days))
{
    setObjectName(QStringLiteral("calendar"));
    setWindowTitle(QStringLiteral("Form1"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips_to_pixels(5940), twips_to_pixels(3465));
    move(twips_to_pixels(6870), twips_to_pixels(4140));
    build_widgets();
    if (!sel_date_.isValid())
        sel_date_ = current_time().date();
    logic_.open(sel_date_);
    show_state();
}

void calendar::build_widgets()
{
    year_box_ = place(new QLineEdit(this), "Text1", twips_rect(360, 240, 960, 330));
    auto *up = make_button(this, QStringLiteral("▲"), "Command1", twips_rect(1335, 240, 255, 165));
    auto *down =
        make_button(this, QStringLiteral("▼"), "Command2", twips_rect(1335, 405, 255, 165));
    make_label(this, QStringLiteral("年"), "year_label", twips_rect(1680, 285, 300, 255));
    month_list_ = place(new QComboBox(this), "Combo1", twips_rect(2160, 240, 840, 330));
    for (int month = 1; month <= 12; ++month)
        month_list_->addItem(QString::number(month));
    make_label(this, QStringLiteral("月"), "month_label", twips_rect(3090, 285, 300, 255));

    auto *band =
        make_label(this, QString(), "header_band", twips_rect(0, kHeaderTop - 45, 5940, 345));
    band->setAutoFillBackground(true);
    band->setPalette(QPalette(QColor(0xC0, 0xD8, 0xF0)));
    const QStringList weekdays = {u"日"_qs, u"一"_qs, u"二"_qs, u"三"_qs,
                                  u"四"_qs, u"五"_qs, u"六"_qs};
    for (int column = 0; column < kCalendarColumns; ++column) {
        auto *day_name =
            make_label(this, weekdays[column], QStringLiteral("weekday_%1").arg(column),
                       twips_rect(kColumnLefts[static_cast<std::size_t>(column)], kHeaderTop,
                                  kCellSize, kCellSize));
        day_name->setAlignment(Qt::AlignCenter);
        if (is_weekend_cell(column))
            day_name->setStyleSheet(QStringLiteral("color: red;"));
    }

    for (int cell = 0; cell < kCalendarCells; ++cell) {
        const auto row = static_cast<std::size_t>(cell / kCalendarColumns);
        const auto column = static_cast<std::size_t>(cell % kCalendarColumns);
        QLabel *label =
            make_label(this, QString(), QStringLiteral("Label8_%1").arg(cell),
                       twips_rect(kColumnLefts[column], kRowTops[row], kCellSize, kCellSize));
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, is_weekend_cell(cell) ? Qt::red : Qt::black);
        palette.setColor(QPalette::Window, kHighlight);
        label->setPalette(palette);
        label->installEventFilter(this);
        cells_[static_cast<std::size_t>(cell)] = label;
    }

    // textEdited reports typing only, not the year the window shows itself.
    connect(year_box_, &QLineEdit::textEdited, this, [this](const QString &text) {
        logic_.set_year_text(text);
        show_state();
    });
    connect(up, &QPushButton::clicked, this, [this] {
        logic_.step_year(+1);
        show_state();
    });
    connect(down, &QPushButton::clicked, this, [this] {
        logic_.step_year(-1);
        show_state();
    });
    connect(month_list_, &QComboBox::activated, this, [this](int index) {
        logic_.choose_month(index + 1);
        show_state();
    });
}

void calendar::show_state()
{
    if (year_box_->text() != logic_.year_text())
        year_box_->setText(logic_.year_text());
    month_list_->setCurrentIndex(logic_.month() - 1);
    for (int cell = 0; cell < kCalendarCells; ++cell) {
        const CalendarCell &shown = logic_.grid()[static_cast<std::size_t>(cell)];
        QLabel *label = cells_[static_cast<std::size_t>(cell)];
        label->setText(shown.day == 0 ? QString() : QString::number(shown.day));
        label->setAutoFillBackground(shown.highlighted);
    }
}

void calendar::click_cell(int cell)
{
    const std::optional<QDate> day = logic_.pick(cell);
    if (!day)
        return;
    sel_date_ = *day;
    accept();
}

bool calendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto found = std::find(cells_.begin(), cells_.end(), watched);
        if (found != cells_.end()) {
            click_cell(static_cast<int>(found - cells_.begin()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vestra
