#include "tests/media/recdb/recording_fixtures.h"

#include "media/recdb/control_file.h"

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
    QByteArray bytes;
    append_u32(bytes, 13);
    bytes += "dbhd";
    bytes += QByteArray(4, '\0');
    bytes += char(0x10); // one stream
    bytes += QByteArray(3, '\0');
    bytes += char(0);
    append_u32(bytes, 0);
    bytes += "data";
    return bytes;
}

QByteArray clip_packet(const char *tag, std::uint32_t time, int payload_bytes)
{
    QByteArray bytes;
    append_u32(bytes, static_cast<std::uint32_t>(16 + payload_bytes));
    bytes += QByteArray(tag, 4);
    bytes += QByteArray(2, '\0');
    bytes += char(0x20); // local time
    bytes += QByteArray(2, '\0');
    append_u32(bytes, time);
    bytes += QByteArray(3, '\0');
    bytes += QByteArray(payload_bytes, 'x');
    return bytes;
}

DssEntry video_entry(std::uint32_t start, std::uint32_t end, bool continues, std::uint8_t coding)
{
    DssEntry e;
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
