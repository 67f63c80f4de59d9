#pragma once

#include <QFile>
#include <QString>

#include "media/clip/clip_format.h"

#include <atomic>
#include <optional>
#include <vector>

namespace vestra {

struct ClipPacket
{
    qint64 offset = 0; // in the file, or in the stream after its header
    PacketHeader header;
    QByteArray bytes; // the whole packet

    QByteArrayView payload() const
    {
        return QByteArrayView(bytes).sliced(header.payload_offset(), header.payload_length());
    }
};

struct SeekPoint
{
    qint64 offset = 0;
    qint64 time_ms = 0;
    friend bool operator==(const SeekPoint &, const SeekPoint &) = default;
};

struct ClipScan
{
    qint64 packets = 0; // valid, whole packets
    qint64 start_ms = 0;
    qint64 end_ms = 0;
    qint64 end_offset = 0; // where the readable packets end
    std::vector<SeekPoint> seek_points;

    // Where decoding can start for time_ms: the last seek point at or before
    // it, or the first one when time_ms lies before that. Nothing without seek points.
    std::optional<qint64> seek_offset(qint64 time_ms) const;
};

// A packet becomes a seek point when decoding can start there: a key frame of
// mp4v or h263; for jpeg and audio, the first packet and then any packet more
// than 3 s after the previous seek point.
class SeekPointRule
{
public:
    bool take(const PacketHeader &header, qint64 time_ms);

private:
    std::optional<qint64> last_ms_;
};

// The .hgd file a path names: ".des" and ".dia" stand for the clip of the same
// base name. Nothing, with error set, when the name breaks the naming rules.
std::optional<QString> clip_path_for(const QString &path, QString *error = nullptr);

// Reads a clip file: opening rules, header, packets and the scan.
class ClipReader
{
public:
    // zone_offset_s is what UTC stamps are shifted by to become local time.
    bool open(const QString &path, qint64 zone_offset_s = local_standard_offset_s());
    // Opens a recorded file of a recording database. Its name carries the
    // location and may be longer than a single clip's, so only the file
    // itself is checked.
    bool open_recorded(const QString &path, qint64 zone_offset_s = local_standard_offset_s());
    const QString &error() const { return error_; }
    const QString &path() const { return path_; }
    const ClipHeader &header() const { return header_; }
    ClipKind kind() const { return kind_; }
    qint64 zone_offset_s() const { return zone_offset_s_; }
    qint64 time_ms(const PacketHeader &header) const { return header.time_ms(zone_offset_s_); }

    // The packet at offset; nothing past the end, for a truncated or an invalid packet.
    std::optional<ClipPacket> read_packet(qint64 offset);
    // Packets one after another from the first, or from where seek put the cursor.
    std::optional<ClipPacket> next_packet();
    // As next_packet, into packet, whose memory is kept for the next one; false
    // where next_packet() gives nothing.
    bool next_packet_into(ClipPacket &packet);
    void seek(qint64 offset) { cursor_ = offset; }
    // The header of the packet at the cursor, read without its payload; the
    // cursor moves past the packet. Nothing where next_packet() gives nothing.
    std::optional<PacketHeader> next_header();

    // Walks the packet headers only; payloads are not parsed. A scan run
    // off the window's thread ends early, as far as it came, once stop is set.
    ClipScan scan(const std::atomic<bool> *stop = nullptr);
    // The header of the packet that ends exactly at the end of the file,
    // searched for in the file's last tail_search_size bytes by its size
    // field and codec tag, so that a clip
    // of any size tells its end at once. Nothing when no packet ends there
    // (a clip cut off inside a packet): scan() then finds the last one.
    std::optional<PacketHeader> last_header_from_end();
    static constexpr qint64 tail_search_size = 1024 * 1024;

private:
    bool read_packet_into(qint64 offset, ClipPacket &packet);
    bool open_file(const QString &path, qint64 zone_offset_s);
    bool read_at(qint64 offset, char *data, qint64 length);
    // The header at offset from its first bytes, which hold all but a long
    // sound extension; nothing for a packet that is not whole before file_size.
    std::optional<PacketHeader> probe_header(qint64 offset, qint64 file_size);
    // Reads through a window of the file kept from the last read, so packets
    // or headers read one after another cost one call per window, not one each.
    bool read_ahead(qint64 offset, char *data, qint64 length);

    QFile file_;
    QString path_;
    QString error_;
    ClipHeader header_;
    ClipKind kind_ = ClipKind::none;
    qint64 zone_offset_s_ = 0;
    qint64 cursor_ = 0;
    qint64 file_size_ = 0;
    static constexpr qint64 read_ahead_size = 64 * 1024;
    QByteArray ahead_; // file bytes from ahead_offset_
    qint64 ahead_offset_ = 0;
};

} // namespace vestra
