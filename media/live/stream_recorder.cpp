#include "media/live/stream_recorder.h"

#include "common/clock.h"
#include "media/recdb/location_writer.h"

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

StreamRecorder::StreamRecorder(std::function<QByteArray()> stream_head, QObject *parent)
    : QObject(parent)
    , stream_head_(std::move(stream_head))
{}

StreamRecorder::~StreamRecorder()
{
    close();
}

bool StreamRecorder::start()
{
    stop();
    writer_ = LocationWriter::open(folder_, name_, capacity_kb_ * 1024, &error_);
    if (!writer_)
        return false;
    notes_ = writer_->notes();
    error_.clear();
    waiting_for_key_ = true;
    return true;
}

void StreamRecorder::stop()
{
    if (writer_)
        writer_->stop(&error_);
    writer_.reset();
    retry_due_ms_.reset();
    failing_ = false;
}

void StreamRecorder::close()
{
    stop();
    fed_media_type_.reset();
}

int StreamRecorder::media_type() const
{
    if (fed_media_type_)
        return *fed_media_type_;
    const std::optional<ClipHeader> header = parse_clip_header(stream_head_());
    return header ? media_type_of(*header) : 0;
}

void StreamRecorder::stream_ended()
{
    if (writer_)
        writer_->stop();
    waiting_for_key_ = true;
}

void StreamRecorder::write_passed_on(int length, const QByteArray &data)
{
    if (!recording() || length <= 0)
        return;
    const QByteArray bytes = data.left(length);
    const std::optional<PacketHeader> header = parse_packet_header(bytes);
    if (header && header->valid() && header->total_length() == bytes.size())
        write(bytes, *header);
}

void StreamRecorder::write(const QByteArray &bytes, const PacketHeader &header)
{
    if (!recording())
        return;
    // A recording opens with a picture that decodes by itself.
    const bool opening = waiting_for_key_;
    if (opening && header.stream == StreamKind::video && !header.key())
        return;
    if (!writer_ && !reopen())
        return;
    if (opening) {
        QByteArray head = stream_head_();
        if (head.isEmpty())
            head = encode_clip_header(header_of_media_type(media_type()));
        if (!writer_->start(head, &error_)) {
            write_failed();
            return;
        }
    }
    if (!writer_->add_packet(bytes, &error_)) {
        write_failed();
        return;
    }
    if (opening) {
        waiting_for_key_ = false;
        failing_ = false;
        emit record_started();
    }
}

bool StreamRecorder::reopen()
{
    if (current_msecs_since_epoch() < *retry_due_ms_)
        return false;
    // Opening indexes what the failed file kept, once the disk takes the index again.
    writer_ = LocationWriter::open(folder_, name_, capacity_kb_ * 1024, &error_);
    if (!writer_) {
        retry_due_ms_ = current_msecs_since_epoch() + record_retry_ms;
        return false;
    }
    notes_ = writer_->notes();
    retry_due_ms_.reset();
    return true;
}

void StreamRecorder::write_failed()
{
    const QString reason = error_;
    // What was written whole stays; the index takes it now or at the next open.
    writer_->stop();
    writer_.reset();
    retry_due_ms_ = current_msecs_since_epoch() + record_retry_ms;
    waiting_for_key_ = true;
    if (!failing_)
        emit record_failed(reason);
    failing_ = true;
}

} // namespace vestra
