/*
 * Cuts a clip that arrives in pieces of any size into packets. feed() appends to a buffer, the
 * header is taken once enough bytes are there, and next_packet() then hands out whole packets
 * while consumed_ marks how far the buffer is used up. Broken framing ends the stream through
 * fail().
 */
#include "media/clip/clip_stream.h"

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

quint32 be32(const char *bytes)
{
    return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16
           | quint32(quint8(bytes[2])) << 8 | quint32(quint8(bytes[3]));
}

} // namespace

bool ClipStreamReader::feed(QByteArrayView bytes)
{
    if (failed())
        return false;
    // Drop what was handed out before growing, so a long stream stays small.
    if (consumed_ > 0 && consumed_ >= buffer_.size() / 2) {
        buffer_.remove(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(bytes);
    if (!header_)
        take_header();
    return !failed();
}

bool ClipStreamReader::take_header()
{
    if (available() < 8)
        return false;
    const char *start = buffer_.constData() + consumed_;
    if (QByteArrayView(start + 4, 4) != "dbhd") {
        fail(u"stream does not start with a dbhd box"_s);
        return false;
    }
    const qint64 box_size = be32(start);
    // The smallest box is 13 bytes, which is an empty description. A box size of 113 means N = 100
    // and a header of 113 + 4 + 8 = 125 bytes, the same as first_packet_offset().
    if (box_size < clip_header_prefix_size - 4 || box_size > max_packet_length) {
        fail(u"dbhd box size %1 out of range"_s.arg(box_size));
        return false;
    }
    const qint64 length = box_size + 4 + data_box_header_size;
    if (available() < length)
        return false;
    header_bytes_ = QByteArray(start, length);
    header_ = parse_clip_header(header_bytes_);
    // The box size is what tells the header's length in a stream.
    header_->description_length = int(box_size - 13);
    header_->description = header_bytes_.mid(clip_header_prefix_size, box_size - 13);
    consumed_ += length;
    return true;
}

std::optional<ClipPacket> ClipStreamReader::next_packet()
{
    while (std::optional<ClipPacket> packet = take_packet()) {
        const std::optional<AudioLayout> &audio = packet->header.audio;
        if (audio && audio->explicit_format
            && !codec_audio_format_allowed(packet->header.codec, audio->rate, audio->channels)) {
            // The packet has already been consumed, so refusing it costs only that packet and the
            // stream goes on.
            ++refused_;
            continue;
        }
        return packet;
    }
    return std::nullopt;
}

std::optional<ClipPacket> ClipStreamReader::take_packet()
{
    if (failed() || (!header_ && !take_header()) || available() < 4)
        return std::nullopt;
    const char *start = buffer_.constData() + consumed_;
    const qint64 length = qint64(be32(start)) + 4;
    if (length > max_packet_length) {
        fail(u"packet of %1 bytes is too large"_s.arg(length));
        return std::nullopt;
    }
    // A packet declaring fewer than 20 bytes fails as soon as those bytes are present, instead of
    // waiting for more. If 20 or more are already buffered it passes this test and fails at the
    // parse below.
    if (available() < std::max<qint64>(length, packet_base_size)) {
        if (length < packet_base_size && available() >= length)
            fail(u"packet of %1 bytes is shorter than its header"_s.arg(length));
        return std::nullopt;
    }
    ClipPacket packet;
    packet.offset = stream_offset_;
    // A deep copy, because feed() later shifts or reallocates the buffer.
    packet.bytes = QByteArray(start, length);
    auto header = parse_packet_header(packet.bytes);
    if (!header || !header->valid()) {
        fail(u"invalid packet at stream offset %1"_s.arg(stream_offset_));
        return std::nullopt;
    }
    packet.header = std::move(*header);
    consumed_ += length;
    stream_offset_ += length;
    return packet;
}

void ClipStreamReader::fail(const QString &why)
{
    error_ = why;
    // Pointers into the buffer are invalid after this, so callers return at once.
    buffer_.clear();
    consumed_ = 0;
}

} // namespace vestra
