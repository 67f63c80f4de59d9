/*
 * Shows the control's latest picture centred on black, with either the status text or the play
 * time over it. Resizing passes the new size to the control, which scales the pictures, so
 * painting draws them unscaled. The view also creates, places and removes the slider widget, which
 * lives inside the parent the control names, and follows the control's slider signal to keep it in
 * step.
 */
#include "media/playback/playback_view.h"

#include "media/playback/compressor_dialog.h"
#include "media/playback/playback_ctrl.h"
#include "media/playback/playback_slider.h"

#include <QDateTime>
#include <QPainter>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace vestra {

PlaybackView::PlaybackView(PlaybackCtrl &ctrl, QWidget *parent)
    : QWidget(parent)
    , ctrl_(ctrl)
{
    // paintEvent fills the whole widget first, so Qt need not erase the background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ctrl_, &PlaybackCtrl::picture_changed, this, qOverload<>(&QWidget::update));
    connect(&ctrl_, &PlaybackCtrl::slider_changed, this, &PlaybackView::place_slider);
    // The signal reports only later changes; this call takes over slider settings made before the
    // view existed.
    place_slider();
    // The control asks for compressors with its own dialog, owned by the view's window.
    ctrl_.set_chooser([view = QPointer<PlaybackView>(this)](
                          const QString &title, const QStringList &choices, int current) {
        // The control can keep this function longer than the view lives. The guarded pointer is
        // null by then, and the dialog opens without a parent.
        return CompressorDialog::ask(view ? view->window() : nullptr, title, choices, current);
    });
}

// The slider lives in another window and draws from the control: it goes with the view.
PlaybackView::~PlaybackView()
{
    delete slider_;
}

PlaybackSlider *PlaybackView::slider() const
{
    return slider_;
}

void PlaybackView::place_slider()
{
    auto *window = qobject_cast<QWidget *>(ctrl_.slider_parent());
    if (!window) {
        delete slider_;
        return;
    }
    // A slider left under a former parent is deleted and built anew in the current one.
    if (slider_ && slider_->parentWidget() != window)
        delete slider_;
    if (!slider_)
        slider_ = new PlaybackSlider(ctrl_, window);
    const QRect place = ctrl_.slider_place();
    // The place carries no height of its own; it follows from which parts are visible, so showing
    // or hiding one has to come through here again.
    slider_->setGeometry(place.x(), place.y(), place.width(), slider_->wanted_height());
    slider_->setVisible(ctrl_.slider_visible() || ctrl_.media_map_visible());
    slider_->raise();
    slider_->update();
}

QString PlaybackView::time_text() const
{
    if (ctrl_.play_file_name().isEmpty() || !ctrl_.status_text().isEmpty())
        return {};
    // Play times are local already: show their fields as they are.
    return QDateTime::fromMSecsSinceEpoch(ctrl_.position_ms(), QTimeZone::utc())
        .toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

void PlaybackView::resizeEvent(QResizeEvent *)
{
    ctrl_.set_view_size(size());
}

void PlaybackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage &picture = ctrl_.picture();
    if (!picture.isNull()) {
        // A picture 640 wide in a view 800 wide starts at x = 80. One larger than the view gets a
        // negative corner and is cut about equally on both sides.
        const QPoint corner((width() - picture.width()) / 2, (height() - picture.height()) / 2);
        painter.drawImage(corner, picture);
    }
    painter.setPen(Qt::white);
    if (!ctrl_.status_text().isEmpty()) {
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         ctrl_.status_text());
        return;
    }
    const QString time = time_text();
    if (!time.isEmpty()) {
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter.setFont(small);
        const QRect box = painter.fontMetrics().boundingRect(time).adjusted(-3, -1, 3, 1);
        // Text bounds are relative to the baseline and may start at negative coordinates, so the
        // box is shifted by its own left and bottom to end up 4 pixels from the view's left and
        // lower edges.
        const QRect where = box.translated(4 - box.left(), height() - 4 - box.bottom());
        painter.fillRect(where, QColor(0, 0, 0, 160));
        painter.drawText(where, Qt::AlignCenter, time);
    }
}

} // namespace vestra
