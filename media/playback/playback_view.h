#pragma once

#include <QPointer>
#include <QWidget>

namespace vestra {

class PlaybackCtrl;
class PlaybackSlider;

// The playback control's picture: the latest picture centred and scaled with
// its aspect ratio kept, the play time in a corner, and why a clip could not
// be opened in place of a picture. It also places the control's time slider
// and media map (PlaybackSlider) in the window the control names, and gives
// the control its compressor chooser (CompressorDialog).
class PlaybackView : public QWidget
{
    Q_OBJECT

public:
    explicit PlaybackView(PlaybackCtrl &ctrl, QWidget *parent = nullptr);
    ~PlaybackView() override;
    PlaybackCtrl &ctrl() { return ctrl_; }
    // The read-out as shown: "yyyy/MM/dd HH:mm:ss" of the play position, empty with no clip.
    QString time_text() const;
    // The slider widget once SetSliderParam named its window; null before.
    PlaybackSlider *slider() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place_slider();

    PlaybackCtrl &ctrl_;
    QPointer<PlaybackSlider> slider_;
};

} // namespace vestra
