#pragma once

#include "media/clip/clip_stream.h"
#include "media/live/stream_indicators.h"
#include "media/live/video_server_channel.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace vestra {

// The live stream of one video server channel: the GET, the answer's head,
// then the clip stream handed out packet by packet. A stream that goes silent
// has failed; a failed one is tried again, backing off, for as long as it is
// wanted. Reads the time through vestra::clock(), so tests drive the
// watchdog by calling check_stream() under a FakeClock.
class LiveStreamClient : public QObject
{
    Q_OBJECT

public:
    // A stream that sends nothing for this long has failed.
    static constexpr qint64 stall_ms = 5000;
    static constexpr int watchdog_interval_ms = 1000;
    // A lost stream is tried again after this long, then after twice as long
    // each time up to the longest wait.
    static constexpr qint64 retry_first_ms = 2000;
    static constexpr qint64 retry_longest_ms = 20000;
    // An answer head longer than this is not a video server's.
    static constexpr qsizetype max_head_bytes = 8192;

    explicit LiveStreamClient(QObject *parent = nullptr);
    ~LiveStreamClient() override;

    // Opens the stream of channel (dropping one that is open) and keeps it
    // open until close(), which raises nothing.
    void open(const VideoServerChannel &channel);
    void close();
    // The first packet has come and the stream has not failed since.
    bool is_connected() const { return connected_; }
    // When the next try of a lost stream is due; nothing while it is open or unwanted.
    std::optional<qint64> retry_due_ms() const { return retry_due_ms_; }
    // Watchdog handler: fails a stream that has been silent too long and
    // tries a lost one again when that is due.
    void check_stream();

    // The clip header of the stream as received; empty before it has come.
    QByteArray header_bytes() const;
    const StreamIndicators &indicators() const { return indicators_; }

signals:
    // Once for each loss, however many tries it takes to come back.
    void connect_failed();
    // At the first packet of each connection, before the packet itself.
    void connected();
    // running_s: whole seconds since the connection's first packet.
    void packet_received(const ClipPacket &packet, qint64 running_s);
    void digital_input();
    void motion();
    // The connection ended (failed, closed or replaced): what followed one
    // packet from another is broken there.
    void stream_dropped();

private:
    void on_ready_read();
    bool take_head(QByteArrayView &bytes);
    void take_packet(const ClipPacket &packet);
    void open_stream();
    void drop_stream();
    void fail();
    void touch();

    QTcpSocket socket_;
    QTimer watchdog_;
    VideoServerChannel channel_;
    bool wanted_ = false;    // open() was called and close() was not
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
    StreamIndicators indicators_;
};

} // namespace vestra
