/*
 * Builds the clip bytes and index entries that the recording tests feed to the writer and the
 * interval collector. A stream is clip_header once and then one clip_packet per time stamp; both
 * go through the clip format's own encoders.
 */
#include "tests/media/recdb/recording_fixtures.h"

#include "media/clip/clip_format.h"

#include <QDateTime>

namespace vestra::testing {

std::uint32_t wall_seconds(int year, int month, int day, int hour, int minute, int second)
{
    return static_cast<std::uint32_t>(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC)
            .toSecsSinceEpoch());
}

QByteArray clip_header()
{
    ClipHeader header;
    header.layout = 1;
    return encode_clip_header(header);
}

QByteArray clip_packet(const char *tag, std::uint32_t time, int payload_bytes)
{
    PacketHeader header;
    // Reads exactly four bytes, so tag must not be shorter.
    header.codec = QByteArray(tag, 4);
    header.local_stamp = true;
    header.stamp = time;
    return encode_packet(header, QByteArray(payload_bytes, 'x'));
}

DssEntry video_entry(std::uint32_t start, std::uint32_t end, bool continues, std::uint8_t coding)
{
    DssEntry e;
    // The audio fields keep their defaults, so the entry carries a single medium; audio_entry does
    // the reverse.
    e.continues = continues;
    e.has_video = true;
    e.video_coding = coding;
    e.video_start = start;
    e.video_end = end;
    return e;
}

DssEntry audio_entry(std::uint32_t start, std::uint32_t end, bool continues, std::uint8_t coding)
{
    DssEntry e;
    e.continues = continues;
    e.has_audio = true;
    e.audio_coding = coding;
    e.audio_start = start;
    e.audio_end = end;
    return e;
}

} // namespace vestra::testing
