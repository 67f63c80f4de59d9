#include "station/vestra.h"

#include "common/twips.h"
#include "common/ui/controls.h"
#include "station/lamp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vestra {
namespace {

constexpr int kTitleLeft = 120;
constexpr int kCaptionLeft = 1440;
constexpr int kLampSize = 195;

void set_background(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

Vestra::Vestra(StationState &state, QWidget *parent)
    : QWidget(parent)
    , panel_(state)
{
    setObjectName(QStringLiteral("Vestra"));
    setAttribute(Qt::WA_DeleteOnClose);
    build_widgets();

    connect(&panel_, &DoorPanel::beep, this, [] { QApplication::beep(); });
    connect(&panel_, &DoorPanel::caption_changed, this, &QWidget::setWindowTitle);
    connect(&panel_, &DoorPanel::message_changed, message_line_, &QLineEdit::setText);
    connect(&panel_, &DoorPanel::lamps_changed, this, &Vestra::show_lamps);
    connect(&panel_, &DoorPanel::buttons_changed, this, &Vestra::show_buttons);

    if (panel_.load() && panel_.special_function())
        special_button_->setText(*panel_.special_function());
    show_lamps();
}

void Vestra::build_widgets()
{
    // The panel is small; its captions must fit their twip boxes.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);

    auto *video = new QWidget(this);
    video->setObjectName(QStringLiteral("Vita"));
    video->setGeometry(twips_rect(0, 0, 3090, 2175));
    set_background(video, Qt::black);
    auto *still = make_label(this, {}, QStringLiteral("Image1"), twips_rect(0, 0, 3090, 2175));
    still->setScaledContents(true);
    make_label(this, {}, QStringLiteral("Label4"), twips_rect(0, 0, 3090, 225));

    struct Indicator
    {
        const char16_t *text;
        const char16_t *name;
        QRect geometry;
    };
    for (const Indicator &i : {Indicator{u"ALARM", u"Label5", twips_rect(480, 2205, 735, 225)},
                               Indicator{u"MOTION", u"Label6_1", twips_rect(1260, 2205, 645, 225)},
                               Indicator{u"REC", u"Label6_0", twips_rect(1995, 2205, 420, 180)},
                               Indicator{u"MIC OFF", u"Mic", twips_rect(2460, 2205, 690, 180)}}) {
        QLabel *label =
            make_label(this, QString::fromUtf16(i.text), QString::fromUtf16(i.name), i.geometry);
        label->setAlignment(Qt::AlignCenter);
        set_background(label, panel_colour::idle);
    }
    findChild<QLabel *>(QStringLiteral("Label5"))
        ->setToolTip(QStringLiteral("快點2下可解除警戒狀態"));

    const char16_t *titles[3] = {u"連      線", u"門窗感應器", u"門      鈴"};
    const int lamp_lefts[3] = {1150, 1150, 1160};
    const int lamp_tops[3] = {2520, 2770, 3030};
    for (int i = 0; i < 3; ++i) {
        const QString index = QString::number(i);
        lamps_[i] = new Lamp(this);
        lamps_[i]->setObjectName(QStringLiteral("Shape1_") + index);
        lamps_[i]->setGeometry(twips_rect(lamp_lefts[i], lamp_tops[i], kLampSize, kLampSize));
        make_label(this, QString::fromUtf16(titles[i]), QStringLiteral("Label3_") + index,
                   twips_rect(kTitleLeft, lamp_tops[i], 1000, kLampSize));
        lamp_captions_[i] = make_label(this, {}, QStringLiteral("Label1_") + index,
                                       twips_rect(kCaptionLeft, lamp_tops[i], 780, kLampSize));
    }

    release_button_ = new QPushButton(QStringLiteral("暫       開"), this);
    release_button_->setObjectName(QStringLiteral("Command2"));
    release_button_->setGeometry(twips_rect(2220, 2500, 840, 350));
    release_button_->setEnabled(false);
    special_button_ = new QPushButton(QStringLiteral("特殊功能"), this);
    special_button_->setObjectName(QStringLiteral("Command5"));
    special_button_->setGeometry(twips_rect(2220, 2880, 840, 350));
    special_button_->setEnabled(false);

    message_line_ = new QLineEdit(this);
    message_line_->setObjectName(QStringLiteral("Text1"));
    message_line_->setGeometry(twips_rect(615, 3330, 2460, 240));
    message_line_->setReadOnly(true);
    make_label(this, QStringLiteral("訊  息"), QStringLiteral("Label2"),
               twips_rect(120, 3360, 480, 195));
}

void Vestra::show_lamps()
{
    const LampState states[3] = {panel_.link_lamp(), panel_.door_lamp(), panel_.bell_lamp()};
    for (int i = 0; i < 3; ++i) {
        lamps_[i]->set_colour(states[i].colour);
        lamp_captions_[i]->setText(states[i].caption);
    }
}

void Vestra::show_buttons()
{
    release_button_->setEnabled(panel_.release_enabled());
    special_button_->setEnabled(panel_.special_enabled());
}

} // namespace vestra
