#include "replay/calendar1.h"

#include "common/clock.h"
#include "common/twips.h"
#include "common/ui/controls.h"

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

calendar1::calendar1(QDate &sel_date, QString event_folder, QWidget *parent)
    : QDialog(parent)
    , sel_date_(sel_date)
    , event_folder_(std::move(event_folder))
{
    setObjectName(QStringLiteral("calendar1"));
    setWindowTitle(QString());
    setFixedSize(twips_to_pixels(5775), twips_to_pixels(3495));
    build_widgets();
    if (sel_date_.isNull())
        sel_date_ = current_time().date();
    // The grid opens on the month of the day last picked.
    const QSignalBlocker block_year(year_);
    const QSignalBlocker block_month(month_);
    year_->setText(QString::number(sel_date_.year()));
    month_->setCurrentIndex(sel_date_.month() - 1);
    fill_grid();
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
    for (int column = 0; column < 7; ++column) {
        auto *heading =
            make_label(this, weekdays[column], QString(u"Label7_"_qs + QString::number(column)),
                       twips_rect(cell_left + column * cell_width, 540, cell_width, 255));
        heading->setAlignment(Qt::AlignCenter);
    }
    for (int index = 0; index < calendar_cell_count; ++index) {
        const int row = index / 7;
        const int column = index % 7;
        QLabel *cell =
            make_label(this, QString(), QString(u"Label8_"_qs + QString::number(index)),
                       twips_rect(cell_left + column * cell_width, cell_top + row * cell_height,
                                  cell_width, cell_height));
        cell->setAlignment(Qt::AlignCenter);
        QPalette palette = cell->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 0));
        palette.setColor(QPalette::WindowText,
                         column == 0 || column == 6 ? QColor(Qt::red) : QColor(Qt::black));
        cell->setPalette(palette);
        cell->installEventFilter(this);
        cell_labels_[index] = cell;
    }

    connect(year_, &QLineEdit::textChanged, this, &calendar1::fill_grid);
    connect(month_, &QComboBox::currentIndexChanged, this, &calendar1::fill_grid);
    connect(up, &QToolButton::clicked, this, [this] { step_year(1); });
    connect(down, &QToolButton::clicked, this, [this] { step_year(-1); });
}

void calendar1::step_year(int delta)
{
    year_->setText(QString::number(year_->text().toInt() + delta));
}

void calendar1::fill_grid()
{
    cells_ = month_cells(year_->text().toInt(), month_->currentIndex() + 1, event_folder_);
    for (int index = 0; index < calendar_cell_count; ++index) {
        QLabel *cell = cell_labels_[index];
        cell->setText(cells_[index].day ? QString::number(cells_[index].day) : QString());
        // Only an opaque cell shows its yellow background.
        cell->setAutoFillBackground(cells_[index].has_clips);
    }
}

void calendar1::click_cell(int index)
{
    const auto date = cell_date(year_->text().toInt(), month_->currentIndex() + 1, cells_[index]);
    if (!date)
        return;
    sel_date_ = *date;
    accept();
}

bool calendar1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto cell = std::find(cell_labels_.begin(), cell_labels_.end(), watched);
        if (cell != cell_labels_.end()) {
            click_cell(int(cell - cell_labels_.begin()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vestra
