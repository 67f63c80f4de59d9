#include "media/live/live_video_ctrl.h"

#include "common/atomic_save.h"
#include "common/clock.h"
#include "media/decode/audio_decoder.h"
#include "media/live/http_answer.h"
#include "media/live/talk_sender.h"
#include "media/recdb/location_writer.h"

#include <QBuffer>

namespace vestra {
namespace {

// The media type passed from one control to another: the stream layout and
// the digital-input mask of its header, which is all a recording needs.
int media_type_of(const ClipHeader &header)
{
    return (header.layout & 0x0f) | (header.di_mask & 0x0f) << 4;
}

ClipHeader header_of_media_type(int type)
{
    ClipHeader header;
    header.layout = type & 0x0f;
    header.di_mask = (type >> 4) & 0x0f;
    return header;
}

} // namespace

LiveVideoCtrl::LiveVideoCtrl(std::unique_ptr<AudioOutput> audio,
                             std::unique_ptr<AudioInput> microphone, QObject *parent)
    : QObject(parent)
    , audio_(audio ? std::move(audio) : std::make_unique<SystemAudioOutput>())
    , talk_(std::make_unique<TalkSender>(microphone ? std::move(microphone)
                                                    : std::make_unique<SystemAudioInput>()))
{
    watchdog_.setInterval(watchdog_interval_ms);
    QObject::connect(&watchdog_, &QTimer::timeout, this, &LiveVideoCtrl::check_stream);
    QObject::connect(&socket_, &QTcpSocket::connected, this, [this] {
        touch();
        const QByteArray target = "/cgi-bin/stream.hgd?channel=" + QByteArray::number(channel_);
        socket_.write(http_get_request(target, remote_address_, user_name_, password_));
    });
    QObject::connect(&socket_, &QTcpSocket::readyRead, this, &LiveVideoCtrl::on_ready_read);
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { fail(); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, this, [this] { fail(); });
}

LiveVideoCtrl::~LiveVideoCtrl()
{
    socket_.disconnect(this);
    close_record();
}

void LiveVideoCtrl::connect()
{
    wanted_ = true;
    retry_wait_ms_ = retry_first_ms;
    loss_reported_ = false;
    open_stream();
}

void LiveVideoCtrl::disconnect()
{
    wanted_ = false;
    retry_due_ms_.reset();
    drop_stream();
    watchdog_.stop();
}

void LiveVideoCtrl::open_stream()
{
    drop_stream();
    retry_due_ms_.reset();
    streaming_ = true;
    zone_offset_s_ = local_standard_offset_s();
    reader_ = std::make_unique<ClipStreamReader>();
    touch();
    watchdog_.start();
    socket_.connectToHost(remote_address_, quint16(web_port_));
}

void LiveVideoCtrl::drop_stream()
{
    streaming_ = false;
    connected_ = false;
    head_.clear();
    head_done_ = false;
    first_packet_ms_.reset();
    socket_.blockSignals(true);
    socket_.abort();
    socket_.blockSignals(false);
    // A recording of the stream ends with it; the next start waits for a key frame.
    if (writer_)
        writer_->stop();
    record_waiting_for_key_ = true;
    video_.restart();
}

void LiveVideoCtrl::fail()
{
    if (!streaming_)
        return;
    drop_stream();
    // The watchdog keeps running: it makes the next try when it is due.
    retry_due_ms_ = current_msecs_since_epoch() + retry_wait_ms_;
    retry_wait_ms_ = std::min(retry_wait_ms_ * 2, retry_longest_ms);
    if (loss_reported_)
        return;
    loss_reported_ = true;
    emit connect_failed();
}

void LiveVideoCtrl::touch()
{
    last_activity_ms_ = current_msecs_since_epoch();
}

void LiveVideoCtrl::check_stream()
{
    const qint64 now = current_msecs_since_epoch();
    if (streaming_ && now - last_activity_ms_ >= stall_ms)
        fail();
    else if (!streaming_ && wanted_ && retry_due_ms_ && now >= *retry_due_ms_)
        open_stream();
}

void LiveVideoCtrl::on_ready_read()
{
    if (!streaming_)
        return;
    touch();
    // Into the same buffer every time: a fresh one per read costs an allocation.
    read_buffer_.resize(socket_.bytesAvailable());
    read_buffer_.resize(
        std::max<qint64>(0, socket_.read(read_buffer_.data(), read_buffer_.size())));
    QByteArrayView bytes = read_buffer_;
    if (!head_done_) {
        head_ += bytes;
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > 8192)
                fail();
            return;
        }
        // A refused login or any other answer than 200 is a failed connect.
        if (http_status(head_.left(head_.indexOf("\r\n"))) != 200) {
            fail();
            return;
        }
        head_done_ = true;
        read_buffer_ = head_.mid(end + 4);
        bytes = read_buffer_;
        head_.clear();
    }
    if (!reader_->feed(bytes)) {
        fail();
        return;
    }
    while (std::optional<ClipPacket> packet = reader_->next_packet()) {
        take_packet(*packet);
        if (!streaming_)
            return; // a handler disconnected
    }
    if (reader_->failed())
        fail();
}

void LiveVideoCtrl::take_packet(const ClipPacket &packet)
{
    const PacketHeader &header = packet.header;
    const qint64 time_ms = header.time_ms(zone_offset_s_);
    if (!first_packet_ms_)
        first_packet_ms_ = time_ms;
    const int old_levels = input_levels_;
    const bool first = !connected_;
    const bool levels_valid = header.stream == StreamKind::video || header.audio_di_valid;
    if (levels_valid)
        input_levels_ = header.di_levels;
    bool motion_rose = false;
    if (header.stream == StreamKind::video) {
        for (int i = 0; i < motion_window_count; ++i) {
            const bool was = motion_[i] && motion_[i]->triggered;
            motion_rose = motion_rose || (!was && header.motion[i] && header.motion[i]->triggered);
        }
        motion_ = header.motion;
    }
    if (first) {
        connected_ = true;
        retry_wait_ms_ = retry_first_ms;
        loss_reported_ = false;
        emit connected();
    }
    if (recording())
        write_packet(packet.bytes, header);
    if (live_view_ || !audio_off_)
        decode(packet);
    emit media_data((time_ms - *first_packet_ms_) / 1000, packet.bytes);
    if (levels_valid && (first ? input_levels_ != 0 : input_levels_ != old_levels))
        emit digital_input();
    if (motion_rose)
        emit motion();
}

void LiveVideoCtrl::decode(const ClipPacket &packet)
{
    const PacketHeader &header = packet.header;
    if (header.stream == StreamKind::video && live_view_) {
        if (video_.decode(header, packet.payload()) > 0) {
            picture_stale_ = view_picture_stale_ = true;
            picture_decoded_ms_ = current_msecs_since_epoch();
            ++pictures_;
            emit picture_changed();
        }
    } else if (header.stream == StreamKind::audio && !audio_off_) {
        if (!sound_ || sound_tag_ != header.codec) {
            sound_ = std::make_unique<AudioDecoder>(header.codec);
            sound_tag_ = header.codec;
        }
        const QByteArray pcm = sound_->decode(header, packet.payload());
        audio_->play(pcm, sound_->rate(), sound_->channels());
    }
}

void LiveVideoCtrl::set_live_view(bool on)
{
    if (live_view_ == on)
        return;
    live_view_ = on;
    // Pictures start again from the next key frame; the last one stays.
    if (!on) {
        picture();
        view_picture();
        video_.close();
    }
}

std::optional<qint64> LiveVideoCtrl::picture_age_ms() const
{
    if (!picture_decoded_ms_)
        return std::nullopt;
    return current_msecs_since_epoch() - *picture_decoded_ms_;
}

const QImage &LiveVideoCtrl::picture() const
{
    if (picture_stale_) {
        picture_ = video_.snapshot();
        picture_stale_ = false;
    }
    return picture_;
}

const QImage &LiveVideoCtrl::view_picture() const
{
    if (view_picture_stale_ && video_.has_picture()) {
        // Into the same picture every frame: a fresh one per frame costs page faults.
        video_.present(view_size_, view_picture_);
        view_picture_stale_ = false;
    }
    return view_picture_;
}

void LiveVideoCtrl::set_view_size(QSize size)
{
    if (size == view_size_)
        return;
    view_size_ = size;
    view_picture_stale_ = video_.has_picture();
}

void LiveVideoCtrl::set_audio_off(bool off)
{
    audio_off_ = off;
    if (off) {
        audio_->stop();
        sound_.reset();
    }
}

void LiveVideoCtrl::start_talk()
{
    TalkSender::Target target{remote_address_, quint16(web_port_), channel_, user_name_, password_};
    if (!talk_->start(target) && !talk_reason_shown_) {
        talk_reason_shown_ = true;
        emit talk_unavailable(talk_->error());
    }
}

void LiveVideoCtrl::stop_talk()
{
    talk_->stop();
}

bool LiveVideoCtrl::talking() const
{
    return talk_->running();
}

void LiveVideoCtrl::record_folder(const QString &folder, bool /*apply*/)
{
    record_folder_ = folder;
}

void LiveVideoCtrl::record_name(const QString &name, bool /*apply*/)
{
    record_name_ = name;
}

bool LiveVideoCtrl::start_record(int /*mode*/)
{
    stop_record();
    writer_ = LocationWriter::open(record_folder_, record_name_, record_capacity_kb_ * 1024,
                                   &record_error_);
    if (!writer_)
        return false;
    record_notes_ = writer_->notes();
    record_error_.clear();
    record_waiting_for_key_ = true;
    return true;
}

void LiveVideoCtrl::stop_record()
{
    if (writer_)
        writer_->stop(&record_error_);
    writer_.reset();
    record_retry_due_ms_.reset();
    record_failing_ = false;
}

void LiveVideoCtrl::close_record()
{
    stop_record();
    fed_media_type_.reset();
}

void LiveVideoCtrl::write_packet(const QByteArray &bytes, const PacketHeader &header)
{
    // A recording opens with a picture that decodes by itself.
    const bool opening = record_waiting_for_key_;
    if (opening && header.stream == StreamKind::video && !header.key())
        return;
    if (!writer_ && !reopen_record())
        return;
    if (opening) {
        const QByteArray head = reader_ && reader_->has_header()
                                    ? reader_->header_bytes()
                                    : encode_clip_header(header_of_media_type(media_type()));
        if (!writer_->start(head, &record_error_)) {
            record_write_failed();
            return;
        }
    }
    if (!writer_->add_packet(bytes, &record_error_)) {
        record_write_failed();
        return;
    }
    if (opening) {
        record_waiting_for_key_ = false;
        record_failing_ = false;
        emit record_started();
    }
}

bool LiveVideoCtrl::reopen_record()
{
    if (current_msecs_since_epoch() < *record_retry_due_ms_)
        return false;
    // Opening indexes what the failed file kept, once the disk takes the index again.
    writer_ = LocationWriter::open(record_folder_, record_name_, record_capacity_kb_ * 1024,
                                   &record_error_);
    if (!writer_) {
        record_retry_due_ms_ = current_msecs_since_epoch() + record_retry_ms;
        return false;
    }
    record_notes_ = writer_->notes();
    record_retry_due_ms_.reset();
    return true;
}

void LiveVideoCtrl::record_write_failed()
{
    const QString reason = record_error_;
    // What was written whole stays; the index takes it now or at the next open.
    writer_->stop();
    writer_.reset();
    record_retry_due_ms_ = current_msecs_since_epoch() + record_retry_ms;
    record_waiting_for_key_ = true;
    if (!record_failing_)
        emit record_failed(reason);
    record_failing_ = true;
}

int LiveVideoCtrl::media_type() const
{
    if (fed_media_type_)
        return *fed_media_type_;
    return reader_ && reader_->has_header() ? media_type_of(reader_->header()) : 0;
}

void LiveVideoCtrl::set_media_type(int type)
{
    fed_media_type_ = type;
}

void LiveVideoCtrl::feed_data(int length, const QByteArray &data)
{
    if (!recording() || length <= 0)
        return;
    const QByteArray bytes = data.left(length);
    const std::optional<PacketHeader> header = parse_packet_header(bytes);
    if (header && header->valid() && header->total_length() == bytes.size())
        write_packet(bytes, *header);
}

bool LiveVideoCtrl::save_snapshot(int /*mode*/, const QString &file)
{
    const QImage &shown = picture();
    if (shown.isNull())
        return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    return shown.save(&buffer, "JPEG", 90) && save_atomically(file, jpeg);
}

bool LiveVideoCtrl::read_input(int channel, int &value) const
{
    if (channel < 1 || channel > digital_input_count)
        return false;
    value = (input_levels_ >> (channel - 1)) & 1;
    return true;
}

void LiveVideoCtrl::set_show_settings(bool on)
{
    show_settings_ = on;
    emit picture_changed();
}

void LiveVideoCtrl::set_background(const QString &path)
{
    background_ = path;
    emit picture_changed();
}

} // namespace vestra
