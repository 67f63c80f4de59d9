#pragma once

#include "media/recdb/record_id.h"
#include "media/recdb/segment_records.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <optional>

namespace vestra {

// One 56-byte entry of a ".dss" file: one recorded file, its media, its
// times and the identifier that names its files.
struct DssEntry
{
    bool continues = false; // follows the entry before it without a gap
    bool has_video = false;
    std::uint8_t video_coding = 0;
    bool has_audio = false;
    std::uint8_t audio_coding = 0;
    std::uint32_t video_start = 0;
    std::uint32_t video_end = 0;
    std::uint32_t audio_start = 0;
    std::uint32_t audio_end = 0;
    RecordId id;
    // Bits and bytes nobody here interprets, kept so that rewriting an index
    // file changes only what was meant to change.
    std::uint8_t spare_bits = 0;
    std::uint16_t spare_word = 0;
    std::array<char, 25> spare_tail{}; // held in place: a year's index has 50 000 entries

    friend bool operator==(const DssEntry &, const DssEntry &) = default;
};

// A ".dss" file: at most 17 entries and the number of the next file of the
// segment's chain.
struct DssFile
{
    std::uint32_t next = 0;
    std::uint32_t further = 0;
    QList<DssEntry> entries;

    friend bool operator==(const DssFile &, const DssFile &) = default;
};

// One file of a segment's chain with the number that names it.
struct ChainFile
{
    std::uint32_t number = 0;
    DssFile file;
};

// Sets the record's chain start, length and times from its chain.
void describe_segment(SegmentRecord &record, const QList<ChainFile> &chain);

inline constexpr qsizetype kDssHeaderSize = 18;
inline constexpr qsizetype kDssEntrySize = 56;
inline constexpr qsizetype kDssMaxEntries = 17;
// A ".dss" file is read whole into a buffer of this size; bytes behind its
// entries are passed over.
inline constexpr qsizetype kDssBufferSize = 1024;

std::optional<DssFile> parse_segment_index(const QByteArray &bytes);
QByteArray encode_segment_index(const DssFile &file);

enum MediaKind : int { kVideoOnly = 1, kAudioOnly = 2, kAudioVideo = 3 };

// What an entry covers and how it is coded, in the player's terms.
struct EntrySpan
{
    Period period;
    int kind = 0;
    std::uint32_t video_flags = 0;
    std::uint32_t audio_flags = 0;
};

// The times an entry covers, by the media it says it holds.
Period entry_period(const DssEntry &entry);
// Nothing for an entry with no media or with a coding outside the tables.
std::optional<EntrySpan> entry_span(const DssEntry &entry);

} // namespace vestra
