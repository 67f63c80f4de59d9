#pragma once

#include <QWidget>

namespace vestra {

class PlaybackCtrl;

// The playback control's picture: the latest picture centred and scaled with
// its aspect ratio kept, the play time in a corner, and why a clip could not
// be opened in place of a picture.
class PlaybackView : public QWidget
{
    Q_OBJECT

public:
    explicit PlaybackView(PlaybackCtrl &ctrl, QWidget *parent = nullptr);
    PlaybackCtrl &ctrl() { return ctrl_; }
    // The read-out as shown: "yyyy/MM/dd HH:mm:ss" of the play position, empty with no clip.
    QString time_text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PlaybackCtrl &ctrl_;
};

} // namespace vestra
