#pragma once

#include <QImage>
#include <QWidget>

namespace vestra {

class LiveVideoCtrl;

// The live-video control's picture: the latest frame scaled into the widget,
// the background picture before the first one, and in settings mode the
// motion windows, whose four values are left, top, width and height in
// 1/1024 of the picture.
class LiveVideoView : public QWidget
{
    Q_OBJECT

public:
    explicit LiveVideoView(LiveVideoCtrl &ctrl, QWidget *parent = nullptr);
    LiveVideoCtrl &ctrl() { return ctrl_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    LiveVideoCtrl &ctrl_;
    QString background_path_;
    QImage background_;
};

} // namespace vestra
