#include "media/live/live_video_view.h"

#include "media/live/live_video_ctrl.h"

#include <QPainter>

namespace vestra {

LiveVideoView::LiveVideoView(LiveVideoCtrl &ctrl, QWidget *parent)
    : QWidget(parent)
    , ctrl_(ctrl)
{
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
    painter.fillRect(rect(), Qt::black);
    if (ctrl_.background() != background_path_) {
        background_path_ = ctrl_.background();
        background_ = QImage(background_path_);
    }
    const QImage &picture = ctrl_.view_picture().isNull() ? background_ : ctrl_.view_picture();
    if (picture.isNull())
        return;
    const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.drawImage(target, picture);
    if (!ctrl_.show_settings() || ctrl_.view_picture().isNull())
        return;
    const auto &windows = ctrl_.motion_windows();
    const QColor colours[] = {Qt::red, Qt::green, Qt::yellow};
    for (int i = 0; i < int(windows.size()); ++i) {
        if (!windows[i])
            continue;
        const auto &area = windows[i]->area;
        const QRectF box(target.left() + target.width() * area[0] / 1024.0,
                         target.top() + target.height() * area[1] / 1024.0,
                         target.width() * area[2] / 1024.0, target.height() * area[3] / 1024.0);
        painter.setPen(QPen(colours[i], windows[i]->triggered ? 3 : 1));
        painter.drawRect(box);
    }
}

} // namespace vestra
