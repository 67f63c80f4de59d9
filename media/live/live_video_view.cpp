/*
 * Paints the control's current picture centred on black and, in settings mode, the motion windows
 * over it. The picture_changed signal only schedules a repaint; the paint event then pulls the
 * picture from the control, so several signals may end in one paint and one conversion. Resizing
 * hands the new size to the control, which fits its pictures to it.
 */
#include "media/live/live_video_view.h"

#include "media/live/live_video_ctrl.h"

#include <QPainter>
#include <QRegion>

namespace vestra {

LiveVideoView::LiveVideoView(LiveVideoCtrl &ctrl, QWidget *parent)
    : QWidget(parent)
    , ctrl_(ctrl)
{
    // Qt no longer clears the widget before painting, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ctrl_, &LiveVideoCtrl::picture_changed, this, qOverload<>(&QWidget::update));
}

void LiveVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ctrl_.set_view_size(size());
}

void LiveVideoView::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    // Loaded once per path: a file that gives no image is not tried again until the path changes.
    if (ctrl_.background() != background_path_) {
        background_path_ = ctrl_.background();
        background_ = QImage(background_path_);
    }
    const QImage &live = ctrl_.view_picture();
    const QImage &picture = live.isNull() ? background_ : live;
    if (picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The live picture comes fitted to the view, and drawn at its own size it
    // is a plain copy; the background is fitted here.
    const bool as_is = !live.isNull() && rect().contains(QRect(QPoint(), live.size()));
    // A 704x576 background in an 800x600 view becomes 733x600 and starts at x = 33.
    const QSize fitted =
        as_is ? picture.size() : picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    // The bars beside or above and below the picture; it covers the rest.
    for (const QRect &bar : QRegion(rect()).subtracted(target))
        painter.fillRect(bar, Qt::black);
    if (fitted == picture.size())
        painter.drawImage(target.topLeft(), picture);
    else
        painter.drawImage(target, picture);
    if (!ctrl_.show_settings() || live.isNull())
        return;
    const auto &windows = ctrl_.motion_windows();
    const QColor colours[] = {Qt::red, Qt::green, Qt::yellow};
    for (int i = 0; i < int(windows.size()); ++i) {
        if (!windows[i])
            continue;
        const auto &area = windows[i]->area;
        // With a picture 640 wide, a left value of 256 lands 160 pixels from the picture's edge,
        // not the widget's.
        const QRectF box(target.left() + target.width() * area[0] / 1024.0,
                         target.top() + target.height() * area[1] / 1024.0,
                         target.width() * area[2] / 1024.0, target.height() * area[3] / 1024.0);
        painter.setPen(QPen(colours[i], windows[i]->triggered ? 3 : 1));
        painter.drawRect(box);
    }
}

} // namespace vestra
