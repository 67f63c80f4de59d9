/*
 * Packs and unpacks the index files of a segment and derives times and media from their entries.
 * Parsing and encoding mirror each other bit for bit, including the spare fields, so an entry that
 * is read and written again keeps its contents. The remaining functions work on parsed entries:
 * one sums up a chain in its segment record, the others give an entry's period and its flags for
 * playback.
 */
#include "media/recdb/segment_index.h"

#include "media/recdb/control_file.h"

#include <algorithm>

namespace vestra {
namespace {

// Indexed by the coding stored in an entry, so video coding 0 gives 2 and coding 2 gives 1. The
// table lengths are also the limits entry_span checks.
constexpr std::uint32_t kVideoFlags[] = {2, 4, 1};
constexpr std::uint32_t kAudioFlags[] = {256, 512, 1024, 2048, 4096};

// The audio coding is split: its top bit is the lowest bit of the first byte, its other three bits
// lead the second. Bytes 0xE2 0x45 give continues, video and audio set, video coding 1, audio
// coding 2 and spare bits 5. The caller has checked that 56 bytes are there.
DssEntry read_entry(const QByteArray &bytes, qsizetype at)
{
    const auto flags = static_cast<std::uint8_t>(bytes[at]);
    const auto more = static_cast<std::uint8_t>(bytes[at + 1]);
    DssEntry e;
    e.continues = flags & 0x80;
    e.has_video = flags & 0x40;
    e.has_audio = flags & 0x20;
    e.video_coding = (flags >> 1) & 0x0f;
    e.audio_coding = static_cast<std::uint8_t>((flags & 0x01) << 3 | more >> 5);
    e.spare_bits = more & 0x1f;
    e.spare_word = read_u16(bytes, at + 2);
    e.video_start = read_u32(bytes, at + 4);
    e.video_end = read_u32(bytes, at + 8);
    e.audio_start = read_u32(bytes, at + 12);
    e.audio_end = read_u32(bytes, at + 16);
    e.id = read_record_id(bytes, at + 20);
    std::copy_n(bytes.constData() + at + 31, e.spare_tail.size(), e.spare_tail.begin());
    return e;
}

void append_entry(QByteArray &bytes, const DssEntry &e)
{
    const auto flags = (e.continues ? 0x80 : 0) | (e.has_video ? 0x40 : 0)
                       | (e.has_audio ? 0x20 : 0) | (e.video_coding & 0x0f) << 1
                       | (e.audio_coding >> 3 & 0x01);
    bytes.append(static_cast<char>(flags));
    bytes.append(static_cast<char>((e.audio_coding & 0x07) << 5 | (e.spare_bits & 0x1f)));
    append_u16(bytes, e.spare_word);
    for (const std::uint32_t value : {e.video_start, e.video_end, e.audio_start, e.audio_end})
        append_u32(bytes, value);
    append_record_id(bytes, e.id);
    bytes.append(e.spare_tail.data(), qsizetype(e.spare_tail.size()));
}

} // namespace

std::optional<DssFile> parse_segment_index(const QByteArray &bytes)
{
    const auto count = read_control_header(bytes, ControlKind::segment_index);
    const qsizetype used = kDssHeaderSize + kDssEntrySize * (count ? *count : 0);
    // Two entries need 18 + 2 * 56 = 130 bytes. A full file needs 970, so up to 54 bytes may
    // follow it within the buffer size.
    if (!count || *count > kDssMaxEntries || bytes.size() < used || bytes.size() > kDssBufferSize)
        return std::nullopt;
    DssFile file;
    file.next = read_u32(bytes, 10);
    file.further = read_u32(bytes, 14);
    file.entries.reserve(*count);
    for (qsizetype at = kDssHeaderSize; at < used; at += kDssEntrySize)
        file.entries.append(read_entry(bytes, at));
    return file;
}

QByteArray encode_segment_index(const DssFile &file)
{
    // Checked in debug builds only, so callers must keep to the limit; parse_segment_index refuses
    // a file with more entries.
    Q_ASSERT(file.entries.size() <= kDssMaxEntries);
    QByteArray bytes =
        control_header(ControlKind::segment_index, static_cast<std::uint16_t>(file.entries.size()));
    append_u32(bytes, file.next);
    append_u32(bytes, file.further);
    for (const DssEntry &entry : file.entries)
        append_entry(bytes, entry);
    return bytes;
}

void describe_segment(SegmentRecord &record, const QList<ChainFile> &chain)
{
    record.dss_first = chain.isEmpty() ? 0 : chain.first().number;
    record.dss_count = static_cast<std::uint32_t>(chain.size());
    // Times start from zero because widen takes a start of 0 as not yet set. Entries 100 to 160
    // and 90 to 120 give 90 to 160. A medium that no entry holds stays at 0, which segment_period
    // relies on.
    record.video_start = record.video_end = record.audio_start = record.audio_end = 0;
    const auto widen = [](std::uint32_t &start, std::uint32_t &end, std::uint32_t from,
                          std::uint32_t to) {
        start = start == 0 ? from : std::min(start, from);
        end = std::max(end, to);
    };
    for (const ChainFile &file : chain) {
        for (const DssEntry &e : file.file.entries) {
            if (e.has_video)
                widen(record.video_start, record.video_end, e.video_start, e.video_end);
            if (e.has_audio)
                widen(record.audio_start, record.audio_end, e.audio_start, e.audio_end);
        }
    }
}

Period entry_period(const DssEntry &e)
{
    if (e.has_video && e.has_audio)
        return {std::min(e.video_start, e.audio_start), std::max(e.video_end, e.audio_end)};
    if (e.has_audio)
        return {e.audio_start, e.audio_end};
    // Also reached by an entry without media; entry_span turns those away before it asks for the
    // period.
    return {e.video_start, e.video_end};
}

std::optional<EntrySpan> entry_span(const DssEntry &e)
{
    if (!e.has_video && !e.has_audio)
        return std::nullopt;
    EntrySpan span{entry_period(e), 0, 0, 0};
    if (e.has_video) {
        // The coding is checked just for media the entry holds; the flags of an absent medium stay
        // 0.
        if (e.video_coding >= std::size(kVideoFlags))
            return std::nullopt;
        span.kind |= kVideoOnly;
        span.video_flags = kVideoFlags[e.video_coding];
    }
    if (e.has_audio) {
        if (e.audio_coding >= std::size(kAudioFlags))
            return std::nullopt;
        span.kind |= kAudioOnly;
        span.audio_flags = kAudioFlags[e.audio_coding];
    }
    return span;
}

} // namespace vestra
