#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

namespace vestra {

class DoorVideo;
class StationState;

// Where the door panel stands and how big it is, in twips: tiled at its
// home position, popped up in the middle of the main window for 10 s, or
// enlarged for talk. Also the talk indicator and the video area, which
// follow the panel's mode.
class PanelPlacement : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRestoreTimerMs = 10000; // Timer7
    static constexpr QSize kNormalSize{3210, 3975};
    static constexpr QSize kTalkSize{5500, 4800};
    static constexpr QSize kNormalVideo{3090, 2175};
    static constexpr QSize kTalkVideo{5400, 4180};
    static constexpr QPoint kMicNormal{2460, 2205};
    static constexpr QPoint kMicTalk{4800, 4200};

    explicit PanelPlacement(const StationState &state, QObject *parent = nullptr);

    void set_video(DoorVideo *video) { video_ = video; }

    // Pos_Mark: the tile position the panel returns to.
    void Pos_Mark(const QPoint &twips);
    QPoint home() const { return home_; }

    QRect geometry() const { return QRect(position_, size_); }
    QSize video_area() const { return talking_ ? kTalkVideo : kNormalVideo; }
    bool talking() const { return talking_; }
    QString mic_caption() const;
    QColor mic_colour() const;
    QPoint mic_position() const { return talking_ ? kMicTalk : kMicNormal; }
    bool restore_timer_running() const { return restore_timer_.isActive(); }

    // Action: centred at the current size for 10 s and brought to the front.
    void Action();
    // MIC clicked: talk on (enlarged and centred) or off (restored).
    void mic_clicked();
    // Back to the tile, normal size, talk off. Also the restore timer's handler.
    void restore();

signals:
    void geometry_changed(const QRect &twips);
    void raise_requested();
    // Talk indicator and video area.
    void talk_changed();
    void sound(const QString &file_name);

private:
    void centre();
    void set_talk(bool on);

    const StationState &state_;
    DoorVideo *video_ = nullptr;
    QPoint home_;
    QPoint position_;
    QSize size_ = kNormalSize;
    bool talking_ = false;
    QTimer restore_timer_;
};

} // namespace vestra
