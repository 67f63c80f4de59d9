/*
 * Checks the byte formats of a recording database's control files: the location list, the segment
 * records and the segment index, along with the record ids that lead to recorded files. All three
 * formats open with ten bytes holding a kind at offset 2, the format number 2 at offset 7 and a
 * big-endian count at offsets 8 and 9. The tests parse bytes written out by hand, encode the
 * result again and expect the same bytes, then damage the bytes and expect a refusal. Index
 * entries are also turned into periods and format flags.
 */
#include "media/recdb/database_layout.h"
#include "media/recdb/location_list.h"
#include "media/recdb/segment_index.h"
#include "media/recdb/segment_records.h"
#include "tests/media/recdb/recording_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Ten header bytes with count 2, then each name behind its length byte: 10 + 1 + 4 + 1 + 5 = 21.
// The size is passed because the literal holds zero bytes and would otherwise end after the first
// two.
const QByteArray kGateLobby("\xff\xff\x00\xff\x00\x00\x00\x02\x00\x02\x04"
                            "Gate\x05Lobby",
                            21);

TEST(LocationList, GateAndLobbyEncodeToTheKnownBytesAndReadBack)
{
    EXPECT_EQ(encode_location_list({"Gate", "Lobby"}), kGateLobby);
    EXPECT_EQ(parse_location_list(kGateLobby), (QList<QByteArray>{"Gate", "Lobby"}));
    const QByteArray empty("\xff\xff\x00\xff\x00\x00\x00\x02\x00\x00", 10);
    EXPECT_EQ(encode_location_list({}), empty);
    EXPECT_EQ(parse_location_list(empty), QList<QByteArray>());
}

TEST(LocationList, DamagedListsAreRefused)
{
    const auto with_byte = [](qsizetype at, char value) {
        QByteArray bytes = kGateLobby;
        bytes[at] = value;
        return bytes;
    };
    // In order: a byte too many, a byte too few, another file's kind, a broken first byte, a wrong
    // format, a count above and one below the two names present, a first length of 5 that makes
    // the next length byte the L of Lobby (76, past the end), a cut header, and nothing at all.
    for (const QByteArray &bytes :
         QList<QByteArray>{kGateLobby + 'x', kGateLobby.chopped(1), with_byte(2, 1),
                           with_byte(0, 0), with_byte(7, 1), with_byte(9, 3), with_byte(9, 1),
                           with_byte(10, 5), kGateLobby.left(9), QByteArray()})
        EXPECT_FALSE(parse_location_list(bytes)) << bytes.toHex(' ').constData();
}

TEST(LocationList, OnlyPlainFolderNamesCanBeLocations)
{
    // Names are stored in Big5, two bytes for each of these characters; the emoji below has no
    // Big5 code. A name of 256 bytes would not fit the list's one-byte length.
    EXPECT_EQ(location_name_bytes(u"大門"_s), QByteArray("\xa4\x6a\xaa\xf9"));
    EXPECT_TRUE(location_name_bytes(u"Gate 2"_s));
    for (const QString &name : {u""_s, u"."_s, u".."_s, u"a/b"_s, u"a\\b"_s, u"C:"_s, u"tab\t"_s,
                                u"a?"_s, u"😀"_s, QString(256, u'x')})
        EXPECT_FALSE(location_name_bytes(name)) << name.toStdString();
}

TEST(RecordId, PlacesAndNamesTheGateExample)
{
    const RecordId id{15, 1, 2008, 5, 1, 9, 26};
    // The second, sixth and seventh fields are written in hex and the date in decimal, so 26
    // becomes 01a.
    EXPECT_EQ(recorded_file_path(u"db/Gate/"_s, u"Gate"_s, id),
              u"db/Gate/0001/200805/0109/Gate0001200805010901a.hgd");
    // Hex fields are padded to a least width but not cut: the sixth grows from 09 to 1ff and the
    // seventh from 01a to 1234. The folder and the file name grow alike.
    EXPECT_EQ(recorded_file_path(u"db/Gate/"_s, u"Gate"_s,
                                 {15, 0xabcd, 2026, 12, 31, 0x1ff, 0x1234}, "des"),
              u"db/Gate/abcd/202612/311ff/Gateabcd202612311ff1234.des");
    // A first field other than 15 gives no path here, although the rest of the id is the same.
    EXPECT_EQ(recorded_file_path(u"db/Gate/"_s, u"Gate"_s, {14, 1, 2008, 5, 1, 9, 26}), QString());

    QByteArray bytes;
    append_record_id(bytes, id);
    // Big-endian fields of 1, 2, 2, 1, 1, 2 and 2 bytes make 11; the year 2008 is 07 d8.
    EXPECT_EQ(bytes, QByteArray("\x0f\x00\x01\x07\xd8\x05\x01\x00\x09\x00\x1a", 11));
    EXPECT_EQ(read_record_id(bytes, 0), id);
}

TEST(SegmentRecords, ReadKnownBytesAndRefuseWrongLengths)
{
    // One record takes 26 bytes after the header: a 2-byte number, two 4-byte numbers and four
    // 4-byte times, so the whole is 36.
    const QByteArray bytes("\xff\xff\x01\xff\x00\x00\x00\x02\x00\x01"
                           "\x00\x01\x00\x00\x00\x03\x00\x00\x00\x02"
                           "\x48\x1a\x0f\x10\x48\x1a\x13\x90\x00\x00\x00\x00\x00\x00\x00\x00",
                           36);
    const auto records = parse_segment_records(bytes);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->first(), (SegmentRecord{1, 3, 2, 0x481a0f10, 0x481a1390, 0, 0}));
    EXPECT_EQ(encode_segment_records(*records), bytes);

    // With its count set to 0 the bare header is a valid empty file. The replacement's length is
    // passed since a zero byte alone would read as an empty string.
    EXPECT_TRUE(parse_segment_records(bytes.left(10).replace(9, 1, "\x00", 1)));
    EXPECT_FALSE(parse_segment_records(bytes.chopped(1)));
    EXPECT_FALSE(parse_segment_records(bytes + QByteArray(26, '\0')));
    // Kind 3 belongs to the segment index, so the records parser must turn it away even though the
    // length fits.
    EXPECT_FALSE(parse_segment_records(QByteArray(bytes).replace(2, 1, "\x03", 1)));
}

TEST(SegmentRecords, PeriodFollowsTheMediaPresent)
{
    struct Case
    {
        SegmentRecord record;
        Period period;
    };
    // A medium whose times are 0 is left out, or the first case would start at 0. With both
    // present the earliest start and the latest end count: 100-200 and 90-180 give 90-200.
    for (const Case &c :
         {Case{{1, 1, 1, 100, 200, 0, 0}, {100, 200}}, Case{{1, 1, 1, 0, 0, 150, 250}, {150, 250}},
          Case{{1, 1, 1, 100, 200, 90, 180}, {90, 200}},
          Case{{1, 1, 1, 100, 300, 120, 180}, {100, 300}}, Case{{1, 0, 0, 0, 0, 0, 0}, {0, 0}}})
        EXPECT_EQ(segment_period(c.record), c.period) << c.record.video_start;
}

TEST(SegmentIndex, ReadsEveryFieldOfAnEntryAndWritesTheSameBytes)
{
    // continues, video coding 2, audio coding 9 (bit 3 in byte 0, bits 2-0 in byte 1)
    const QByteArray entry("\xe5\x3f\xbe\xef"
                           "\x00\x00\x00\x10\x00\x00\x00\x20\x00\x00\x00\x11\x00\x00\x00\x21"
                           "\x0f\x00\x01\x07\xd8\x05\x01\x00\x09\x00\x1a"
                           "0123456789012345678901234",
                           56);
    // The index header is 18 bytes, the common ten and two 4-byte numbers. An entry is 56: 4 of
    // flags, 16 of times, 11 of record id and 25 more.
    const QByteArray bytes =
        QByteArray("\xff\xff\x03\xff\x00\x00\x00\x02\x00\x01\x00\x00\x00\x07\x12\x34\x56\x78", 18)
        + entry;
    const auto file = parse_segment_index(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->next, 7u);
    EXPECT_EQ(file->further, 0x12345678u);
    ASSERT_EQ(file->entries.size(), 1);
    const DssEntry &e = file->entries.first();
    EXPECT_TRUE(e.continues);
    EXPECT_TRUE(e.has_video);
    EXPECT_TRUE(e.has_audio);
    EXPECT_EQ(e.video_coding, 2);
    EXPECT_EQ(e.audio_coding, 9);
    // The low five bits of 3f and the word after it carry no known field, yet they are kept so
    // that encoding gives the same bytes back.
    EXPECT_EQ(e.spare_bits, 0x1f);
    EXPECT_EQ(e.spare_word, 0xbeef);
    EXPECT_EQ((Period{e.video_start, e.video_end}), (Period{0x10, 0x20}));
    EXPECT_EQ((Period{e.audio_start, e.audio_end}), (Period{0x11, 0x21}));
    EXPECT_EQ(e.id, (RecordId{15, 1, 2008, 5, 1, 9, 26}));
    EXPECT_EQ(encode_segment_index(*file), bytes);
}

TEST(SegmentIndex, TruncatedOverfullOrForeignFilesAreRefused)
{
    DssFile full;
    for (int i = 0; i < kDssMaxEntries; ++i)
        full.entries.append(testing::video_entry(i, i + 1));
    const QByteArray bytes = encode_segment_index(full);
    // 18 + 17 * 56 = 970, so a full file holds 17 entries; an eighteenth would need 1026 bytes.
    ASSERT_EQ(bytes.size(), 970);
    EXPECT_EQ(parse_segment_index(bytes), full);

    QByteArray eighteen = bytes + bytes.mid(18, 56);
    eighteen[9] = 18;
    QByteArray wrong_format = bytes;
    wrong_format[7] = 1;
    for (const QByteArray &damaged :
         QList<QByteArray>{bytes.chopped(1), bytes.chopped(56), bytes.leftJustified(1025, '\0'),
                           eighteen, wrong_format, bytes.left(17), encode_segment_records({})})
        EXPECT_FALSE(parse_segment_index(damaged)) << damaged.size();
    // The file is read into 1024 bytes; what follows the entries there is passed over.
    EXPECT_EQ(parse_segment_index(bytes + '\0'), full);
    EXPECT_EQ(parse_segment_index(bytes.leftJustified(1024, '\x7f')), full);
}

TEST(SegmentIndex, EntrySpanGivesKindAndFormatsOrRefusesTheEntry)
{
    using testing::audio_entry;
    using testing::video_entry;
    // Audio starts before the video and ends within it, so the joint period takes its start from
    // one and its end from the other: 90 to 200.
    DssEntry both = video_entry(100, 200, false, 0);
    both.has_audio = true;
    both.audio_coding = 4;
    both.audio_start = 90;
    both.audio_end = 150;
    DssEntry neither = video_entry(1, 2);
    neither.has_video = false;

    struct Case
    {
        DssEntry entry;
        std::optional<Period> period;
        int kind;
        std::uint32_t video_flags, audio_flags;
    };
    // Kind is 1 for video, 2 for audio and 3 for both. Audio coding n gives 256 shifted left by n,
    // so 3 gives 2048, while video codings 0, 1 and 2 map to 2, 4 and 1. Video coding 3, audio
    // coding 5 and an entry with neither medium are refused.
    for (const Case &c : {Case{video_entry(1, 2, false, 0), Period{1, 2}, 1, 2, 0},
                          Case{video_entry(1, 2, false, 1), Period{1, 2}, 1, 4, 0},
                          Case{video_entry(1, 2, false, 2), Period{1, 2}, 1, 1, 0},
                          Case{audio_entry(5, 6, false, 0), Period{5, 6}, 2, 0, 256},
                          Case{audio_entry(5, 6, false, 3), Period{5, 6}, 2, 0, 2048},
                          Case{both, Period{90, 200}, 3, 2, 4096},
                          Case{video_entry(1, 2, false, 3), std::nullopt, 0, 0, 0},
                          Case{audio_entry(1, 2, false, 5), std::nullopt, 0, 0, 0},
                          Case{neither, std::nullopt, 0, 0, 0}}) {
        const std::optional<EntrySpan> span = entry_span(c.entry);
        ASSERT_EQ(span.has_value(), c.period.has_value()) << c.entry.video_start;
        if (!span)
            continue;
        EXPECT_EQ(span->period, *c.period);
        EXPECT_EQ(span->kind, c.kind);
        EXPECT_EQ(span->video_flags, c.video_flags);
        EXPECT_EQ(span->audio_flags, c.audio_flags);
    }
}

} // namespace
} // namespace vestra
