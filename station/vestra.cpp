/*
 * Draws one door panel and turns clicks on it into calls on panel_, which holds the door's state
 * and logic. Most signals from panel_ and its placement carry no values: they lead to a show_
 * method that reads the current state and repaints its widgets. Geometry is given in twips and
 * converted by twips_rect(). The constructor builds the widgets, connects the signals and only
 * then loads the panel; live video is added last, if loading produced a capture. Activation is
 * followed from the first show inside an MDI window.
 */
#include "station/vestra.h"

#include "common/sound.h"
#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/notice_boxes.h"
#include "media/live/live_video_ctrl.h"
#include "media/live/live_video_view.h"
#include "station/door_capture.h"
#include "station/door_logic.h"
#include "station/lamp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>

namespace vestra {
namespace {

constexpr int kTitleLeft = 120;
constexpr int kCaptionLeft = 1440;
constexpr int kLampSize = 195;
// The still picture sits under its time stamp; both lie under the live video.
constexpr QRect kStampArea{-50, 20, 3110, 300};
// The still overlaps the stamp, which ends at 320, by 10 twips.
constexpr int kStillTop = 310;
constexpr int kStillWidth = 3110;

QRect still_area(QSize video_area)
{
    // Only the height follows the video: 2175 gives 1875 in normal mode and 4180 gives 3880 in
    // talk mode. The width stays the same in both.
    return twips_rect(0, kStillTop, kStillWidth, video_area.height() - 300);
}

void set_background(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this a child widget leaves its background to the parent, and the palette colour
    // would not show.
    widget->setAutoFillBackground(true);
}

} // namespace

Vestra::Vestra(StationState &state, CardRegistry &cards, QWidget *parent)
    : QWidget(parent)
    , panel_(state, cards)
{
    setObjectName(QStringLiteral("Vestra"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Comes first, since the connections and event filters below need the widgets to exist.
    build_widgets();

    connect(&panel_, &DoorPanel::beep, this, [] { QApplication::beep(); });
    connect(&panel_, &DoorPanel::caption_changed, this, &QWidget::setWindowTitle);
    connect(&panel_, &DoorPanel::message_changed, message_line_, &QLineEdit::setText);
    connect(&panel_, &DoorPanel::lamps_changed, this, &Vestra::show_lamps);
    connect(&panel_, &DoorPanel::buttons_changed, this, &Vestra::show_buttons);
    connect(&panel_, &DoorPanel::indicators_changed, this, &Vestra::show_indicators);
    connect(&panel_, &DoorPanel::sound, this, [](const QString &name) { play_sound(name); });
    // A modal box here would run its event loop inside the frame being
    // handled, and the door would hear nothing more until OK was pressed.
    notices_ = new NoticeBoxes(this);
    connect(&panel_, &DoorPanel::notice, this,
            [this](DoorPanel::Notice cause, const QString &text) {
                notices_->show(static_cast<int>(cause), windowTitle(), text);
            });
    PanelPlacement &placement = panel_.placement();
    connect(&placement, &PanelPlacement::geometry_changed, this, &Vestra::place_window);
    // Inside an MDI area it is the subwindow around this widget that is stacked among the others,
    // so that one is raised. The parent is looked up at each signal because it may be set after
    // construction.
    connect(&placement, &PanelPlacement::raise_requested, this,
            [this] { (parentWidget() ? parentWidget() : this)->raise(); });
    connect(&placement, &PanelPlacement::talk_changed, this, &Vestra::show_talk);
    // The logic is fetched at each click, since the panel may have none; the click then does
    // nothing.
    connect(release_button_, &QPushButton::clicked, this, [this] {
        if (DoorLogic *logic = panel_.logic())
            logic->release_door();
    });
    connect(special_button_, &QPushButton::clicked, this, [this] {
        if (DoorLogic *logic = panel_.logic())
            logic->special_function();
    });
    // Labels have no clicked signal, so their mouse events are caught in eventFilter().
    alarm_->installEventFilter(this);
    mic_->installEventFilter(this);

    // The connections above are already in place, so signals sent while loading reach the widgets.
    // The special function is read only after a successful load; without one the button keeps its
    // general caption.
    if (panel_.load() && panel_.special_function())
        special_button_->setText(*panel_.special_function());
    // Shows the present state even if loading signalled no lamp change.
    show_lamps();
    if (panel_.capture())
        show_video();
}

// Called once, from the constructor, and only when the panel has a capture. It swaps the black
// placeholder for the live view and connects the parts that depend on the capture.
void Vestra::show_video()
{
    DoorCapture *capture = panel_.capture();
    auto *view = new LiveVideoView(*panel_.vita(), this);
    // Taken over before the placeholder is deleted. Since video_ then points to the view,
    // show_talk() goes on resizing the right widget.
    view->setGeometry(video_->geometry());
    delete video_;
    video_ = view;
    video_->setObjectName(QStringLiteral("Vita"));
    // An explicit hide also holds when the panel itself is shown later, so an inactive panel does
    // not start with its video on view.
    video_->setVisible(panel_.FormOnFocus());
    rec_->installEventFilter(this);
    // Stills are loaded at the label's size, whatever moves it.
    still_->installEventFilter(this);
    // The filter reports only later size changes, so the present size is passed on by hand.
    capture->set_still_size(still_->size());
    connect(capture, &DoorCapture::still_changed, this, &Vestra::show_still);
    connect(capture, &DoorCapture::rec_changed, this, &Vestra::show_rec);
    // Only the active panel shows live video, above its still picture.
    connect(&panel_, &DoorPanel::active_changed, this, [this](bool active) {
        video_->setVisible(active);
        if (active)
            video_->raise();
    });
    show_rec();
}

// Uses the capture without a check, because it is connected only in show_video(), where one
// exists.
void Vestra::show_still()
{
    still_->setPixmap(QPixmap::fromImage(panel_.capture()->still()));
    still_stamp_->setText(panel_.capture()->still_stamp());
}

void Vestra::show_rec()
{
    const DoorCapture *capture = panel_.capture();
    set_background(rec_, capture->rec_colour());
    QFont font = rec_->font();
    font.setPointSize(capture->rec_font_size());
    rec_->setFont(font);
}

bool Vestra::eventFilter(QObject *watched, QEvent *event)
{
    // A double click arrives as a press, a release and a double click: the
    // press is the click, so a double click clicks first.
    const QEvent::Type type = event->type();
    // Double-clicking the label therefore calls alarm_clicked() and then alarm_double_clicked().
    // Any mouse button counts, and without a logic the event just passes through.
    if (watched == alarm_ && panel_.logic()) {
        if (type == QEvent::MouseButtonPress)
            panel_.logic()->alarm_clicked();
        else if (type == QEvent::MouseButtonDblClick)
            panel_.logic()->alarm_double_clicked();
    } else if (watched == mic_ && type == QEvent::MouseButtonPress) {
        panel_.placement().mic_clicked();
    } else if (watched == rec_ && type == QEvent::MouseButtonPress && panel_.capture()) {
        panel_.capture()->Label6_Click(0);
    } else if (watched == still_ && type == QEvent::Resize && panel_.capture()) {
        panel_.capture()->set_still_size(still_->size());
    }
    // The base class returns false, so the watched labels still handle these events themselves.
    return QWidget::eventFilter(watched, event);
}

// The widget is usually put into its MDI subwindow after construction, so the first show is the
// time to look for it.
void Vestra::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow_activation();
}

void Vestra::follow_activation()
{
    auto *window = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Later shows must not connect again, or set_active() would be called several times for one
    // change. Without a subwindow the flag stays false and the next show tries again.
    if (follows_activation_ || !window)
        return;
    follows_activation_ = true;
    connect(window, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates old_state, Qt::WindowStates new_state) {
                // The signal also comes when the window is minimised or maximised. Maximising an
                // active window gives true for both values, and the panel hears nothing.
                const bool was = old_state.testFlag(Qt::WindowActive);
                const bool is = new_state.testFlag(Qt::WindowActive);
                if (was != is)
                    panel_.set_active(is);
            });
}

// Moves the surrounding subwindow when there is one, so the size given includes its frame.
void Vestra::place_window(const QRect &twips)
{
    QWidget *window = parentWidget() ? parentWidget() : this;
    window->setGeometry(twips_rect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void Vestra::show_indicators()
{
    // Until there is a logic, both labels keep the idle colour from build_widgets().
    if (const DoorLogic *logic = panel_.logic()) {
        set_background(alarm_, logic->alarm_colour());
        set_background(motion_, logic->motion_colour());
    }
}

void Vestra::show_talk()
{
    const PanelPlacement &placement = panel_.placement();
    mic_->setText(placement.mic_caption());
    set_background(mic_, placement.mic_colour());
    const QPoint mic = placement.mic_position();
    // The label keeps its size and only moves, from 2460,2205 to 4800,4200 when talk begins.
    mic_->setGeometry(twips_rect(mic.x(), mic.y(), 690, 180));
    const QSize video = placement.video_area();
    video_->setGeometry(twips_rect(0, 0, video.width(), video.height()));
    // Where this changes the label's size, the resize event reaches eventFilter(), which gives the
    // capture the new still size.
    still_->setGeometry(still_area(video));
}

void Vestra::build_widgets()
{
    // The panel is small; its captions must fit their twip boxes.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);

    // Children made later lie above earlier ones, so this placeholder is beneath the still
    // picture, while the view made in show_video() starts on top.
    video_ = new QWidget(this);
    video_->setObjectName(QStringLiteral("Vita"));
    video_->setGeometry(twips_rect(0, 0, 3090, 2175));
    set_background(video_, Qt::black);
    still_ =
        make_label(this, {}, QStringLiteral("Image1"), still_area(panel_.placement().video_area()));
    still_->setScaledContents(true);
    still_stamp_ = make_label(this, {}, QStringLiteral("Label4"), twips_rect(kStampArea));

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
    // The labels are found by the names in the table above, so both must be changed together; a
    // name that does not match gives a null pointer.
    alarm_ = findChild<QLabel *>(QStringLiteral("Label5"));
    alarm_->setToolTip(QStringLiteral("快點2下可解除警戒狀態"));
    motion_ = findChild<QLabel *>(QStringLiteral("Label6_1"));
    mic_ = findChild<QLabel *>(QStringLiteral("Mic"));
    rec_ = findChild<QLabel *>(QStringLiteral("Label6_0"));

    const char16_t *titles[3] = {u"連      線", u"門窗感應器", u"門      鈴"};
    const int lamp_lefts[3] = {1150, 1150, 1160};
    const int lamp_tops[3] = {2520, 2770, 3030};
    // Row order is link, door, bell, and show_lamps() fills its array in the same order.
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
    // Both buttons stay disabled until the panel signals buttons_changed.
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

// One signal covers the three lamps, so all are set again whichever has changed.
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
