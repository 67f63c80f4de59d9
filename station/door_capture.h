#pragma once

#include "doorparams/door_parameters.h"
#include "station/door_video.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace vestra {

class HttpGet;
class LiveVideoCtrl;

// The door's captures and video events: live view on the active panel and
// still pictures on the others, swipe photos, event clips filed into the
// event folder, full-time recording, the digital output and the video
// server's connect, motion and input events. Drives the two live-video
// controls (Vita for the live view, Vita2 for full-time recording) and two
// HTTP "controls" of one request each. Timer handlers are public so tests
// drive them with a fake clock.
class DoorCapture : public QObject, public DoorVideo
{
    Q_OBJECT

public:
    static constexpr int kStillTimerMs = 2500;     // Timer8
    static constexpr int kPhotoTimerMs = 1000;     // Timer2
    static constexpr int kStillTimeoutMs = 5000;   // a later still picture is dropped
    static constexpr int kRequestTimeoutMs = 3000; // snapshot over HTTP, digital output
    // An event clip that the stream no longer ends is filed this long after it was due.
    static constexpr qint64 kClipGraceMs = 5000;
    // A live picture older than this is no photo of the moment: the
    // snapshot asks the video server for a still instead.
    static constexpr qint64 kFreshPictureMs = 1000;

    // REC: grey (font size 7) idle, red (8) while photos or a clip are taken,
    // orange while full-time recording grows.
    static const QColor kRecGrey;
    static const QColor kRecRed;
    static const QColor kRecOrange;

    static const QString kConnectFailed;
    static const QString kConnected;
    static const QString kFulltimeOff;
    static const QString kFulltimeOn;
    static const QString kFulltimeFailed; // + the reason
    // A write failed (a full disk), + the reason; then its return.
    static const QString kFulltimeWriteFailed;
    static const QString kFulltimeResumed;
    static const QString kNoPhoto;
    static const QString kNoClip;

    DoorCapture(const DoorParameters &params, LiveVideoCtrl &vita, LiveVideoCtrl &vita2,
                QObject *parent = nullptr);
    ~DoorCapture() override;

    // Live-view set-up at panel load.
    void set_up();
    // The panel became the active window, or stopped being it.
    void activate();
    void deactivate();
    bool FormOnFocus() const { return focus_; }

    // DoorVideo.
    void start_rec(const QString &event_type, const QString &cardno) override;
    void set_do(bool high, const QString &channel) override;
    void set_talk(bool on) override;

    // The current picture of the door as a JPEG file: the live picture when
    // it is fresh, else the server's still. A failure leaves no file and
    // says so once for each capture.
    void SnapShot(const QString &file_name);
    // "H" or "L".
    QString read_di(int channel) const;
    void Vita2_Record();
    void Label6_Click(int index);

    // Loads a picture from bytes, at size when one is given (stretched to it);
    // a null image when they hold none.
    static QImage picture_from_bytes(const QByteArray &bytes, QSize size = {});
    // The size the panel shows still pictures at; they are loaded at it.
    void set_still_size(QSize size) { still_size_ = size; }

    // What the form shows.
    const QImage &still() const { return still_; }
    const QString &still_stamp() const { return still_stamp_; }
    QColor rec_colour() const { return rec_colour_; }
    int rec_font_size() const { return rec_font_size_; }
    bool rec_active() const { return rec_active_; }
    bool fulltime() const { return fulltime_; }
    int temp_toggle() const { return temp_toggle_; }
    bool still_timer_running() const { return still_timer_.isActive(); }
    bool photo_timer_running() const { return photo_timer_.isActive(); }
    // The last clip filed into the event folder.
    const QString &last_filed_clip() const { return last_filed_; }

    // Timer handlers.
    void still_tick();
    void photo_tick();
    // Ends an event clip whose stream stopped delivering.
    void clip_watch_tick();

signals:
    void message(const QString &text);
    void sound(const QString &file_name);
    // Action: pop the panel up for an event of the video server's own.
    void pop_up();
    // The video server saw motion; the door decides whether it alarms.
    void motion_detected();
    // The doorbell input went high (true) or low.
    void doorbell(bool high);
    void still_changed();
    void rec_changed();

private:
    void on_connect_failed();
    void on_connected();
    void on_record_started();
    void on_media_data(qint64 running_s, const QByteArray &data);
    void on_digital_input();
    void on_fulltime_failed(const QString &reason);
    void on_fulltime_started();
    void start_photos(const QString &cardno);
    void start_clip(const QString &event_type);
    void finish_clip();
    void move_clip();
    QString temp_folder(int toggle) const;
    void photo_failed();
    void set_rec(const QColor &colour, int font_size);
    HttpGet *get(const QString &target, int timeout_ms);
    QString now_name() const;

    const DoorParameters &params_;
    LiveVideoCtrl &vita_;
    LiveVideoCtrl &vita2_;
    QPointer<HttpGet> inet1_; // still pictures and snapshots
    QPointer<HttpGet> inet2_; // the digital output
    QTimer still_timer_;
    QTimer photo_timer_;
    QTimer clip_watch_;
    bool focus_ = false;
    bool fulltime_ = false;
    bool fulltime_failing_ = false; // a write failed; waiting for the recording to go on
    QImage still_;
    QSize still_size_;
    QString still_stamp_;
    QColor rec_colour_;
    int rec_font_size_ = 7;

    QString photo_prefix_;
    int photo_count_ = 0;
    bool photo_failure_told_ = false;
    bool rec_active_ = false;
    qint64 rec_clock_ = 0;
    std::optional<qint64> rec_end_;
    QDateTime rec_deadline_;
    int temp_toggle_ = 0;
    QString rec_type_;
    int rec_seconds_ = 0;
    QString last_filed_;
};

} // namespace vestra
