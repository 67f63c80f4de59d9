/*
 * Runs one stream connection from socket signals and a timer. open() leads to open_stream(); once
 * connected, the socket sends the GET, and on_ready_read() passes what arrives through take_head()
 * to the clip reader and on to take_packet(). Socket errors, unreadable data and silence meet in
 * fail(), which drops the stream and sets the time at which check_stream() tries again. streaming_
 * tells the handlers whether there is still a stream to work on.
 */
#include "media/live/live_stream_client.h"

#include "common/clock.h"
#include "media/live/http_answer.h"

namespace vestra {

LiveStreamClient::LiveStreamClient(QObject *parent)
    : QObject(parent)
{
    watchdog_.setInterval(watchdog_interval_ms);
    QObject::connect(&watchdog_, &QTimer::timeout, this, &LiveStreamClient::check_stream);
    QObject::connect(&socket_, &QTcpSocket::connected, this, [this] {
        touch();
        const QByteArray target =
            "/cgi-bin/stream.hgd?channel=" + QByteArray::number(channel_.channel);
        socket_.write(http_get_request(target, channel_.host, channel_.user, channel_.password));
    });
    QObject::connect(&socket_, &QTcpSocket::readyRead, this, &LiveStreamClient::on_ready_read);
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { fail(); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, this, [this] { fail(); });
}

LiveStreamClient::~LiveStreamClient()
{
    // The socket closing as it goes is no loss to report.
    socket_.disconnect(this);
}

void LiveStreamClient::open(const VideoServerChannel &channel)
{
    channel_ = channel;
    // Waits and loss reports start afresh, so a failure of the new channel is reported even if the
    // one before had already been.
    wanted_ = true;
    retry_wait_ms_ = retry_first_ms;
    loss_reported_ = false;
    open_stream();
}

void LiveStreamClient::close()
{
    wanted_ = false;
    retry_due_ms_.reset();
    drop_stream();
    watchdog_.stop();
}

QByteArray LiveStreamClient::header_bytes() const
{
    return reader_ && reader_->has_header() ? reader_->header_bytes() : QByteArray();
}

void LiveStreamClient::open_stream()
{
    drop_stream();
    retry_due_ms_.reset();
    streaming_ = true;
    zone_offset_s_ = local_standard_offset_s();
    reader_ = std::make_unique<ClipStreamReader>();
    // The connect itself counts as activity, so the silence limit runs from here and also ends a
    // connect that hangs.
    touch();
    watchdog_.start();
    socket_.connectToHost(channel_.host, channel_.port);
}

void LiveStreamClient::drop_stream()
{
    // reader_ stays: a handler may close the stream while on_ready_read() is still taking packets
    // from it. As open_stream() starts with a drop, stream_dropped is raised even when no stream
    // was open.
    streaming_ = false;
    connected_ = false;
    head_.clear();
    head_done_ = false;
    first_packet_ms_.reset();
    // Without the block, abort() would raise disconnected and call fail() for a drop made on
    // purpose.
    socket_.blockSignals(true);
    socket_.abort();
    socket_.blockSignals(false);
    emit stream_dropped();
}

void LiveStreamClient::fail()
{
    // One loss can raise both an error and a disconnect; the second finds streaming_ false and
    // does not lengthen the wait.
    if (!streaming_)
        return;
    drop_stream();
    // The watchdog keeps running: it makes the next try when it is due.
    retry_due_ms_ = current_msecs_since_epoch() + retry_wait_ms_;
    // The waits run 2000, 4000, 8000, 16000 and then 20000 ms.
    retry_wait_ms_ = std::min(retry_wait_ms_ * 2, retry_longest_ms);
    if (loss_reported_)
        return;
    loss_reported_ = true;
    emit connect_failed();
}

void LiveStreamClient::touch()
{
    last_activity_ms_ = current_msecs_since_epoch();
}

void LiveStreamClient::check_stream()
{
    const qint64 now = current_msecs_since_epoch();
    // With a tick every 1000 ms, a stream whose last bytes came at 0 fails at the first tick from
    // 5000 ms on.
    if (streaming_ && now - last_activity_ms_ >= stall_ms)
        fail();
    else if (!streaming_ && wanted_ && retry_due_ms_ && now >= *retry_due_ms_)
        open_stream();
}

void LiveStreamClient::on_ready_read()
{
    if (!streaming_)
        return;
    touch();
    // Into the same buffer every time: a fresh one per read costs an allocation.
    read_buffer_.resize(socket_.bytesAvailable());
    // A failed read returns -1, which becomes an empty buffer.
    read_buffer_.resize(
        std::max<qint64>(0, socket_.read(read_buffer_.data(), read_buffer_.size())));
    QByteArrayView bytes = read_buffer_;
    if (!head_done_ && !take_head(bytes))
        return;
    if (!reader_->feed(bytes)) {
        fail();
        return;
    }
    while (std::optional<ClipPacket> packet = reader_->next_packet()) {
        take_packet(*packet);
        if (!streaming_)
            return; // a handler closed the stream
    }
    if (reader_->failed())
        fail();
}

// Collects the answer's head; true once it is whole and bytes holds what
// came after it. A refused login or any other answer than 200 fails the
// connect, and so does a head that never ends.
bool LiveStreamClient::take_head(QByteArrayView &bytes)
{
    // The blank line may be split between two reads, so the search runs over all that has been
    // collected.
    head_ += bytes;
    const qsizetype end = head_.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head_.size() > max_head_bytes)
            fail();
        return false;
    }
    // A status line that cannot be read gives an empty optional, which also differs from 200.
    if (http_status(head_.left(head_.indexOf("\r\n"))) != 200) {
        fail();
        return false;
    }
    head_done_ = true;
    // The start of the stream may have come with the head. It moves to read_buffer_ because bytes
    // must outlive the clearing of head_.
    read_buffer_ = head_.mid(end + 4);
    bytes = read_buffer_;
    head_.clear();
    return true;
}

void LiveStreamClient::take_packet(const ClipPacket &packet)
{
    const qint64 time_ms = packet.header.time_ms(zone_offset_s_);
    if (!first_packet_ms_)
        first_packet_ms_ = time_ms;
    const bool first = !connected_;
    // The indicators take the packet before any signal goes out, so a handler asking for them
    // finds them up to date.
    const StreamIndicators::Events events = indicators_.take(packet.header, first);
    if (first) {
        connected_ = true;
        // The wait is reset by a packet, not by the connect: a server that accepts but sends none
        // is still backed off from.
        retry_wait_ms_ = retry_first_ms;
        loss_reported_ = false;
        emit connected();
    }
    // Whole seconds are cut, not rounded: 2900 ms after the first packet gives 2.
    emit packet_received(packet, (time_ms - *first_packet_ms_) / 1000);
    if (events.inputs_changed)
        emit digital_input();
    if (events.motion_rose)
        emit motion();
}

} // namespace vestra
