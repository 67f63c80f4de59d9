/*
 * Walks the packets of one clip file, accepting a packet only when it is whole and its header is
 * valid. Both ways of opening end in open_file(), which checks the clip header and puts the cursor
 * on the first packet. Packet reads, header reads and scan() then share one file handle and one
 * read window, so calls on the same reader must not overlap. A failed read leaves the cursor where
 * it was, while scan() and last_header_from_end() do not use the cursor at all.
 */
#include "media/clip/clip_reader.h"

#include "common/positional_read.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int max_base_name_length = 28;
constexpr int max_path_length = 254;
constexpr qint64 seek_gap_ms = 3000;

} // namespace

std::optional<qint64> ClipScan::seek_offset(qint64 time_ms) const
{
    if (seek_points.empty())
        return std::nullopt;
    // The search needs the points in ascending time. With points at 0, 4000 and 8000 ms and a
    // wanted time of 5000, it finds 8000 and the step back gives 4000; a time before the first
    // point finds the first one, which has nothing before it and is kept.
    auto after = std::upper_bound(seek_points.begin(), seek_points.end(), time_ms,
                                  [](qint64 t, const SeekPoint &p) { return t < p.time_ms; });
    if (after != seek_points.begin())
        --after;
    return after->offset;
}

bool SeekPointRule::take(const PacketHeader &header, qint64 time_ms)
{
    bool seek_point = false;
    if (header.codec == "mp4v" || header.codec == "h263")
        seek_point = header.key();
    else
        seek_point = !last_ms_ || time_ms - *last_ms_ > seek_gap_ms;
    if (seek_point)
        last_ms_ = time_ms;
    return seek_point;
}

std::optional<QString> clip_path_for(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (path.size() > max_path_length)
        return fail(u"path longer than 254 characters"_s);
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype separator = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    // A dot before the last separator belongs to a directory name, as in "a.b/clip", and is no
    // extension.
    if (dot < 0 || dot < separator)
        return fail(u"no extension; expected .hgd, .des or .dia"_s);
    const QString extension = path.mid(dot + 1);
    // The comparison is case-sensitive, so "HGD" is refused.
    if (extension != u"hgd" && extension != u"des" && extension != u"dia")
        return fail(u"extension \"%1\" is not hgd, des or dia"_s.arg(extension));
    // Both indexes are excluded from the length: "dir/cam1.des" has its separator at 3 and its dot
    // at 8, which gives 4. Without a separator the index is -1 and the length is simply dot.
    if (dot - separator - 1 > max_base_name_length)
        return fail(u"base name longer than 28 characters"_s);
    return path.left(dot + 1) + u"hgd"_s;
}

bool ClipReader::open(const QString &path, qint64 zone_offset_s)
{
    // Closing comes before the name check, so a refused name does not leave the previous clip open
    // behind the new error.
    file_.close();
    kind_ = ClipKind::none;
    const auto clip_path = clip_path_for(path, &error_);
    return clip_path && open_file(*clip_path, zone_offset_s);
}

bool ClipReader::open_recorded(const QString &path, qint64 zone_offset_s)
{
    return open_file(path, zone_offset_s);
}

bool ClipReader::open_file(const QString &path, qint64 zone_offset_s)
{
    file_.close();
    kind_ = ClipKind::none;
    zone_offset_s_ = zone_offset_s;
    path_ = path;
    // Unbuffered: packets and headers are read through our own window (read_ahead).
    file_.setFileName(path_);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error_ = u"cannot open %1: %2"_s.arg(path_, file_.errorString());
        return false;
    }
    if (file_.size() == 0) {
        error_ = u"%1 is empty"_s.arg(path_);
        file_.close();
        return false;
    }
    char prefix[clip_header_prefix_size];
    // Read directly and not through the window, which may still hold bytes of the previously
    // opened file until it is cleared at the end of this function.
    const auto parsed = read_at(0, prefix, sizeof prefix)
                            ? parse_clip_header(QByteArrayView(prefix, sizeof prefix))
                            : std::nullopt;
    if (!parsed) {
        error_ = u"%1: header shorter than 17 bytes"_s.arg(path_);
        file_.close();
        return false;
    }
    header_ = *parsed;
    if (header_.layout == 2) {
        kind_ = ClipKind::av;
    } else if (header_.layout == 1) {
        char tag[4];
        // The first packet's codec tag follows its 4-byte size field; with an empty description
        // the packet starts at 25 and the tag at 29. A clip that has no packet yet still opens,
        // with kind none.
        if (read_at(header_.first_packet_offset() + 4, tag, sizeof tag)) {
            const StreamKind stream = codec_stream(QByteArrayView(tag, sizeof tag));
            kind_ = stream == StreamKind::video   ? ClipKind::video
                    : stream == StreamKind::audio ? ClipKind::audio
                                                  : ClipKind::none;
        }
    }
    error_.clear();
    cursor_ = header_.first_packet_offset();
    file_size_ = file_.size();
    ahead_.clear();
    ahead_offset_ = 0;
    return true;
}

bool ClipReader::read_at(qint64 offset, char *data, qint64 length)
{
    return file_.isOpen() && read_at_offset(file_, offset, data, length) == length;
}

bool ClipReader::read_ahead(qint64 offset, char *data, qint64 length)
{
    // The window serves a request only if it holds the whole range. With 65536 bytes kept from
    // offset 0, a request for 40 bytes at 65530 would end at 65570, so the window is filled anew
    // from 65530. A request longer than the usual window enlarges it to fit.
    if (offset < ahead_offset_ || offset + length > ahead_offset_ + ahead_.size()) {
        ahead_.resize(std::max(read_ahead_size, length));
        const qint64 got =
            file_.isOpen() ? read_at_offset(file_, offset, ahead_.data(), ahead_.size()) : -1;
        // The window shrinks to what was really read, and to nothing after a failed read, so later
        // calls cannot take unfilled bytes for file content. Near the end of the file a short
        // window is still a success if it covers length.
        ahead_.resize(std::max<qint64>(got, 0));
        ahead_offset_ = offset;
        if (got < length)
            return false;
    }
    std::memcpy(data, ahead_.constData() + (offset - ahead_offset_), size_t(length));
    return true;
}

std::optional<ClipPacket> ClipReader::read_packet(qint64 offset)
{
    ClipPacket packet;
    if (!read_packet_into(offset, packet))
        return std::nullopt;
    return packet;
}

bool ClipReader::read_packet_into(qint64 offset, ClipPacket &packet)
{
    char size_bytes[4];
    if (!read_ahead(offset, size_bytes, sizeof size_bytes))
        return false;
    // The bytes pass through quint8 so that values above 127 are not sign-extended. The stored
    // size leaves out its own four bytes: a size of 16 means a packet of 20, the smallest accepted
    // below.
    const qint64 length = qint64(quint32(quint8(size_bytes[0])) << 24 | quint8(size_bytes[1]) << 16
                                 | quint8(size_bytes[2]) << 8 | quint8(size_bytes[3]))
                          + 4;
    // The size is asked again only when a packet seems to pass the end: a
    // clip may still be growing, and asking for every packet costs a call.
    if (offset + length > file_size_ && file_.isOpen())
        file_size_ = file_.size();
    if (length < packet_base_size || offset + length > file_size_)
        return false;
    // From here on packet is changed even if the call fails, and may then combine new bytes with
    // the header of an earlier packet. Callers must not use it after false.
    packet.offset = offset;
    // Keeps the memory of the packet before when nothing else shares it.
    packet.bytes.resize(length);
    if (!read_ahead(offset, packet.bytes.data(), length))
        return false;
    auto header = parse_packet_header(packet.bytes);
    if (!header || !header->valid())
        return false;
    packet.header = std::move(*header);
    return true;
}

std::optional<ClipPacket> ClipReader::next_packet()
{
    ClipPacket packet;
    if (!next_packet_into(packet))
        return std::nullopt;
    return packet;
}

bool ClipReader::next_packet_into(ClipPacket &packet)
{
    if (!read_packet_into(cursor_, packet))
        return false;
    // Advancing only after success lets a caller try again at the same packet once a growing clip
    // has more bytes.
    cursor_ += packet.bytes.size();
    return true;
}

std::optional<PacketHeader> ClipReader::probe_header(qint64 offset, qint64 file_size)
{
    if (offset + packet_base_size > file_size)
        return std::nullopt;
    char probe[packet_probe_size];
    // The last packet may be shorter than a full probe, so the read is limited to what the file
    // still holds.
    const qint64 want = std::min<qint64>(packet_probe_size, file_size - offset);
    // Through the window: one call for the headers of many small packets
    // costs less than a call for each, even with their payloads copied.
    if (!read_ahead(offset, probe, want))
        return std::nullopt;
    auto header = parse_packet_header(QByteArrayView(probe, want));
    // valid() requires the total length to reach at least payload_offset(), and the size check
    // requires the packet to end within the file; callers can therefore step by total_length() to
    // the next header.
    if (!header || header->size == 0 || offset + header->total_length() > file_size
        || !header->valid())
        return std::nullopt;
    return header;
}

std::optional<PacketHeader> ClipReader::next_header()
{
    // The remembered file size is tried first, so the size is asked again only when the probe
    // fails.
    auto header = probe_header(cursor_, file_size_);
    if (!header && file_.isOpen()) {
        // The clip may still be growing.
        file_size_ = file_.size();
        header = probe_header(cursor_, file_size_);
    }
    if (!header)
        return std::nullopt;
    // The probe cut the extension short. With H = 5 the payload starts at 40 and the probe was
    // enough; with H = 6 it starts at 44, so the header is read again in full and parsed from the
    // beginning.
    if (header->payload_offset() > packet_probe_size) {
        QByteArray whole(header->payload_offset(), Qt::Uninitialized);
        if (!read_ahead(cursor_, whole.data(), whole.size()))
            return std::nullopt;
        header = parse_packet_header(whole);
        if (!header || !header->valid())
            return std::nullopt;
    }
    cursor_ += header->total_length();
    return header;
}

ClipScan ClipReader::scan(const std::atomic<bool> *stop)
{
    ClipScan result;
    SeekPointRule rule;
    // The size is taken once, so packets appended during the scan are not counted. Without an open
    // file it is 0 and the loop ends at once.
    const qint64 file_size = file_.isOpen() ? file_.size() : 0;
    qint64 offset = header_.first_packet_offset();
    while (const auto header = probe_header(offset, file_size)) {
        // Stopping before the packet is counted keeps end_offset at the first packet left out of
        // the result.
        if (stop && stop->load(std::memory_order_relaxed))
            break;
        const qint64 time = time_ms(*header);
        if (result.packets == 0)
            result.start_ms = time;
        // This is the time of the last packet in file order, not the largest time seen.
        result.end_ms = time;
        ++result.packets;
        if (rule.take(*header, time))
            result.seek_points.push_back({offset, time});
        offset += header->total_length();
    }
    result.end_offset = offset;
    return result;
}

std::optional<PacketHeader> ClipReader::last_header_from_end()
{
    if (!file_.isOpen())
        return std::nullopt;
    const qint64 size = file_.size();
    // The search does not reach back into the clip header, whose bytes are no packets.
    const qint64 from = std::max(header_.first_packet_offset(), size - tail_search_size);
    if (size - from < packet_base_size)
        return std::nullopt;
    QByteArray tail(size - from, Qt::Uninitialized);
    if (!read_at(from, tail.data(), tail.size()))
        return std::nullopt;
    const QByteArrayView bytes(tail);
    // The earliest packet that ends at the end: a payload may itself hold
    // bytes that read as a packet ending there, never one that begins before
    // its own packet.
    for (qint64 at = 0; at + packet_base_size <= bytes.size(); ++at) {
        const auto *size_field = reinterpret_cast<const uchar *>(bytes.data() + at);
        const qint64 declared = qint64(qFromBigEndian<quint32>(size_field)) + 4;
        // In a tail of 100 bytes, a packet starting at 60 must declare 40 bytes, that is a stored
        // size of 36. This comparison and the tag rule out nearly every position before the
        // costlier full parse.
        if (declared != bytes.size() - at
            || codec_stream(bytes.sliced(at + 4, 4)) == StreamKind::none)
            continue;
        const auto header = parse_packet_header(bytes.sliced(at));
        if (header && header->valid())
            return header;
    }
    return std::nullopt;
}

} // namespace vestra
