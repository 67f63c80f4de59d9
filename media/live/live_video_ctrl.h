#pragma once

#include "media/clip/clip_stream.h"
#include "media/live/audio_input.h"
#include "media/present/audio_output.h"
#include "media/present/video_pipeline.h"

#include <QImage>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

namespace vestra {

class AudioDecoder;
class LocationWriter;
class TalkSender;

// The live-video control of a door: connects to the video server's live
// stream, decodes and shows it while live_view is on, raises the stream's
// events, records into recording databases and talks back. Knows no widgets:
// LiveVideoView paints picture() and the motion windows.
class LiveVideoCtrl : public QObject
{
    Q_OBJECT

public:
    // A stream that sends nothing for this long has failed.
    static constexpr qint64 stall_ms = 5000;
    // Interval of the watchdog; tests call check_stream() with a FakeClock.
    static constexpr int watchdog_interval_ms = 1000;
    // A lost stream is tried again after this long, then after twice as long
    // each time up to the longest wait, for as long as it stays wanted.
    static constexpr qint64 retry_first_ms = 2000;
    static constexpr qint64 retry_longest_ms = 20000;
    // record_capacity when nothing else is set, in KB.
    static constexpr qint64 default_capacity_kb = 1048576;
    // After a failed write (a full disk) the recording's location is opened
    // again no sooner than this, at a key frame.
    static constexpr qint64 record_retry_ms = 5000;

    explicit LiveVideoCtrl(std::unique_ptr<AudioOutput> audio = nullptr,
                           std::unique_ptr<AudioInput> microphone = nullptr,
                           QObject *parent = nullptr);
    ~LiveVideoCtrl() override;

    // Where the stream comes from.
    QString remote_address() const { return remote_address_; }
    void set_remote_address(const QString &address) { remote_address_ = address; }
    int web_port() const { return web_port_; }
    void set_web_port(int port) { web_port_ = port; }
    int channel() const { return channel_; }
    void set_channel(int channel) { channel_ = channel; }
    QString user_name() const { return user_name_; }
    void set_user_name(const QString &user) { user_name_ = user; }
    QString password() const { return password_; }
    void set_password(const QString &password) { password_ = password; }

    // Opens the stream (dropping one that is open) and keeps it open:
    // connected at the first packet; connect_failed once when it cannot be
    // had or is lost, after which it is tried again (retry_first_ms, backing
    // off to retry_longest_ms) until it comes back, which raises connected
    // again. disconnect drops it for good, without an event.
    void connect();
    void disconnect();
    bool is_connected() const { return connected_; }
    // When the next try of a lost stream is due; nothing while it is open or unwanted.
    std::optional<qint64> retry_due_ms() const { return retry_due_ms_; }

    // Decoding and painting happen only while live_view is on.
    bool live_view() const { return live_view_; }
    void set_live_view(bool on);
    bool inactive() const { return inactive_; }
    void set_inactive(bool inactive) { inactive_ = inactive; }
    // The stream's sound plays while audio_off is false.
    bool audio_off() const { return audio_off_; }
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
    bool recording() const { return writer_ != nullptr || record_retry_due_ms_.has_value(); }
    const QString &record_error() const { return record_error_; }
    // The last recording's notes from opening its database (repairs, recovered files).
    const QStringList &record_notes() const { return record_notes_; }
    qint64 record_capacity() const { return record_capacity_kb_; } // KB
    void set_record_capacity(qint64 kb) { record_capacity_kb_ = kb; }

    // For a control that records what another one receives: the other's
    // media_type, then its media_data blocks through feed_data.
    int media_type() const;
    void set_media_type(int type);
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
    std::optional<qint64> picture_age_ms() const;

    // The latest decoded picture at its own size; null before the first.
    // Pictures are converted only when asked for: one nobody looks at costs nothing.
    const QImage &picture() const;
    // The same fitted into the view's size, converted and scaled in one pass.
    const QImage &view_picture() const;
    void set_view_size(QSize size);
    const std::array<std::optional<MotionWindow>, motion_window_count> &motion_windows() const
    {
        return motion_;
    }
    qint64 pictures_decoded() const { return pictures_; }

    // Watchdog handler: fails a stream that has been silent too long and
    // tries a lost one again when that is due.
    void check_stream();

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
    void on_ready_read();
    void take_response_head();
    void take_packet(const ClipPacket &packet);
    void decode(const ClipPacket &packet);
    void write_packet(const QByteArray &bytes, const PacketHeader &header);
    bool reopen_record();
    void record_write_failed();
    void open_stream();
    void drop_stream();
    void fail();
    void touch();

    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<TalkSender> talk_;
    QTcpSocket socket_;
    QTimer watchdog_;
    QString remote_address_;
    int web_port_ = 80;
    int channel_ = 1;
    QString user_name_;
    QString password_;
    bool live_view_ = false;
    bool inactive_ = false;
    bool audio_off_ = true;
    int talk_mode_ = 0;
    bool talk_reason_shown_ = false;
    bool show_settings_ = false;
    QString background_;

    // the stream
    bool wanted_ = false;    // connect() was called and disconnect() was not
    bool streaming_ = false; // a connect is in progress or the stream is open
    bool connected_ = false; // the first packet has come
    QByteArray head_;        // of the HTTP answer, until it is whole
    QByteArray read_buffer_; // what the socket had, reused
    bool head_done_ = false;
    std::unique_ptr<ClipStreamReader> reader_;
    qint64 last_activity_ms_ = 0;
    qint64 retry_wait_ms_ = retry_first_ms;
    std::optional<qint64> retry_due_ms_;
    bool loss_reported_ = false; // connect_failed was raised for this loss
    std::optional<qint64> first_packet_ms_;
    qint64 zone_offset_s_ = 0; // looked up at connect, not for every packet
    int input_levels_ = 0;
    std::array<std::optional<MotionWindow>, motion_window_count> motion_;

    // decoding
    mutable VideoPipeline video_;
    std::unique_ptr<AudioDecoder> sound_;
    QByteArray sound_tag_;
    mutable QImage picture_;
    mutable bool picture_stale_ = false; // the decoder holds a newer picture
    mutable QImage view_picture_;
    mutable bool view_picture_stale_ = false;
    QSize view_size_;
    qint64 pictures_ = 0;
    std::optional<qint64> picture_decoded_ms_;

    // recording
    QString record_folder_;
    QString record_name_;
    qint64 record_capacity_kb_ = default_capacity_kb;
    std::unique_ptr<LocationWriter> writer_;
    bool record_waiting_for_key_ = true;
    std::optional<qint64> record_retry_due_ms_; // set while a failed write waits
    bool record_failing_ = false;               // record_failed said, not yet record_started
    QString record_error_;
    QStringList record_notes_;
    std::optional<int> fed_media_type_;
};

} // namespace vestra
