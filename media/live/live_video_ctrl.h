#pragma once

#include "media/live/audio_input.h"
#include "media/live/live_stream_client.h"
#include "media/live/stream_presenter.h"
#include "media/live/stream_recorder.h"
#include "media/live/video_server_channel.h"

#include <QImage>
#include <QObject>

#include <array>
#include <memory>
#include <optional>

namespace vestra {

class TalkSender;

// The live-video control of a door, under the names the station and the forms
// call: the stream through LiveStreamClient, its pictures and sound through
// StreamPresenter, recording through StreamRecorder and talk through
// TalkSender. Knows no widgets: LiveVideoView paints picture() and the
// motion windows.
class LiveVideoCtrl : public QObject
{
    Q_OBJECT

public:
    // The stream's and the recording's limits, under the names callers know.
    static constexpr qint64 stall_ms = LiveStreamClient::stall_ms;
    // Interval of the watchdog; tests call check_stream() with a FakeClock.
    static constexpr int watchdog_interval_ms = LiveStreamClient::watchdog_interval_ms;
    static constexpr qint64 retry_first_ms = LiveStreamClient::retry_first_ms;
    static constexpr qint64 retry_longest_ms = LiveStreamClient::retry_longest_ms;
    // record_capacity when nothing else is set, in KB.
    static constexpr qint64 default_capacity_kb = StreamRecorder::default_capacity_kb;
    static constexpr qint64 record_retry_ms = StreamRecorder::record_retry_ms;

    explicit LiveVideoCtrl(std::unique_ptr<AudioOutput> audio = nullptr,
                           std::unique_ptr<AudioInput> microphone = nullptr,
                           QObject *parent = nullptr);
    ~LiveVideoCtrl() override;

    // Where the stream comes from.
    QString remote_address() const { return server_.host; }
    void set_remote_address(const QString &address) { server_.host = address; }
    int web_port() const { return server_.port; }
    void set_web_port(int port) { server_.port = quint16(port); }
    int channel() const { return server_.channel; }
    void set_channel(int channel) { server_.channel = channel; }
    QString user_name() const { return server_.user; }
    void set_user_name(const QString &user) { server_.user = user; }
    QString password() const { return server_.password; }
    void set_password(const QString &password) { server_.password = password; }

    // Opens the stream (dropping one that is open) and keeps it open:
    // connected at the first packet; connect_failed once when it cannot be
    // had or is lost, after which it is tried again (retry_first_ms, backing
    // off to retry_longest_ms) until it comes back, which raises connected
    // again. disconnect drops it for good, without an event.
    void connect();
    void disconnect();
    bool is_connected() const { return stream_.is_connected(); }
    // When the next try of a lost stream is due; nothing while it is open or unwanted.
    std::optional<qint64> retry_due_ms() const { return stream_.retry_due_ms(); }

    // Decoding and painting happen only while live_view is on.
    bool live_view() const { return presenter_.live_view(); }
    void set_live_view(bool on);
    bool inactive() const { return inactive_; }
    void set_inactive(bool inactive) { inactive_ = inactive; }
    // The stream's sound plays while audio_off is false.
    bool audio_off() const { return presenter_.audio_off(); }
    void set_audio_off(bool off);
    int talk_mode() const { return talk_mode_; }
    void set_talk_mode(int mode) { talk_mode_ = mode; }

    // Talk: the microphone to the video server. A machine without one says
    // why through talk_unavailable, once for the control's life.
    void start_talk();
    void stop_talk();
    bool talking() const;

    // Folder (a recording database) and name (its location) of the next
    // recording; the flag is taken as the control's callers pass it.
    void record_folder(const QString &folder, bool apply = true);
    void record_name(const QString &name, bool apply = true);
    // Records the stream (or what feed_data passes) from its next key frame
    // until stop_record; mode 3 is the only one used. False when the
    // database cannot be opened; the reason is in record_error().
    bool start_record(int mode = 3);
    void stop_record();
    // True from start_record to stop_record, also while a failed write waits
    // to be tried again.
    bool recording() const { return recorder_.recording(); }
    const QString &record_error() const { return recorder_.error(); }
    // The last recording's notes from opening its database (repairs, recovered files).
    const QStringList &record_notes() const { return recorder_.notes(); }
    qint64 record_capacity() const { return recorder_.capacity_kb(); } // KB
    void set_record_capacity(qint64 kb) { recorder_.set_capacity_kb(kb); }

    // For a control that records what another one receives: the other's
    // media_type, then its media_data blocks through feed_data.
    int media_type() const { return recorder_.media_type(); }
    void set_media_type(int type) { recorder_.set_media_type(type); }
    void feed_data(int length, const QByteArray &data);
    void close_record();

    // The picture on screen as JPEG; false, and no file, when there is none.
    bool save_snapshot(int mode, const QString &file);
    // Digital input channel (1-4) from the latest packet: 0 low, else high.
    bool read_input(int channel, int &value) const;

    // Editor mode: the motion windows drawn over the picture.
    bool show_settings() const { return show_settings_; }
    void set_show_settings(bool on);
    // The picture shown before the first frame.
    QString background() const { return background_; }
    void set_background(const QString &path);

    // How long ago the latest picture was decoded; nothing before the first.
    std::optional<qint64> picture_age_ms() const { return presenter_.picture_age_ms(); }

    // The latest decoded picture at its own size; null before the first.
    // Pictures are converted only when asked for: one nobody looks at costs nothing.
    const QImage &picture() const { return presenter_.picture(); }
    // The same fitted into the view's size, converted and scaled in one pass.
    const QImage &view_picture() const { return presenter_.view_picture(); }
    void set_view_size(QSize size) { presenter_.set_view_size(size); }
    const std::array<std::optional<MotionWindow>, motion_window_count> &motion_windows() const
    {
        return stream_.indicators().motion();
    }
    qint64 pictures_decoded() const { return presenter_.pictures_decoded(); }

    // Watchdog handler: fails a stream that has been silent too long and
    // tries a lost one again when that is due.
    void check_stream() { stream_.check_stream(); }

signals:
    void connect_failed();
    void connected();
    // The recording's first packet is written: after start_record, and when
    // it goes on after a failed write.
    void record_started();
    // A write failed (a full disk): the file ends with what was written
    // whole; said once until the recording goes on.
    void record_failed(const QString &reason);
    void motion();
    // running time in seconds since the stream began, and the packet bytes
    void media_data(qint64 running_s, const QByteArray &data);
    void digital_input();
    void picture_changed();
    void talk_unavailable(const QString &reason);

private:
    void take_packet(const ClipPacket &packet, qint64 running_s);

    VideoServerChannel server_;
    bool inactive_ = false;
    int talk_mode_ = 0;
    bool talk_reason_shown_ = false;
    bool show_settings_ = false;
    QString background_;
    StreamPresenter presenter_;
    std::unique_ptr<TalkSender> talk_;
    StreamRecorder recorder_;
    // Last, so that it goes first: a stream closing as it goes reaches nothing gone.
    LiveStreamClient stream_;
};

} // namespace vestra
