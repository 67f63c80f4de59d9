/*
 * Builds small clip files in a temporary folder, reads the events of each, joins them and compares
 * type, number, first and last second with a table. The helpers put input bits, motion digits and
 * a stamp in packet headers, and the fixture puts a clip header in front whose mask says which
 * inputs count. Files are joined in the order they are listed, which here is also their order in
 * time. The last test reads through a cache instead.
 */
#include "media/playback/matched_events.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::bit_string;
using testing::header_box;
using testing::layout_byte;
using testing::packet;

constexpr quint8 local_stamp = 0x20;
constexpr quint8 audio_inputs_valid = 0x10;

// A picture at second s (local) showing the inputs (bit k = input k + 1) and,
// given a window, that motion window triggered.
QByteArray picture(quint32 s, int inputs, int window = 0)
{
    // A window that did not trigger takes one 0, the triggered one takes 11 and 47 more digits, so
    // the windows after it move by 48 places. Window 2 gives 0, then 11 and 47 zeros, then one 0
    // for each window left.
    QString motion;
    for (int w = 1; w <= motion_window_count; ++w)
        motion += w == window ? u"11"_s + QString(47, u'0') : u"0"_s;
    return packet("jpeg", quint8(inputs), local_stamp, s, 0, bit_string(motion + u"0"_s));
}
// Sound at second s that tells the inputs or, without them, nothing of them.
QByteArray sound(quint32 s, std::optional<int> inputs)
{
    // Input bits of zero are ambiguous on their own: sound(11, 0) sets the valid flag and says
    // that all inputs are off, while sound(11, std::nullopt) leaves it clear and says nothing.
    return packet("729A", quint8(inputs.value_or(0)),
                  local_stamp | (inputs ? audio_inputs_valid : 0), s, 0);
}
QByteArray cut(const QByteArray &whole)
{
    return whole.left(whole.size() - 1);
}
// A clip header of layout 2 whose digital-input mask records the inputs of
// mask (bit k = input k + 1): mask bits 3 and 2 in byte 12, bits 1 and 0 at
// the top of byte 13, and the presence bit 2 of byte 12.
QByteArray header_recording(int mask)
{
    // Mask 0b0110 puts 0x05 into the layout byte and 0x80 into byte 13. A mask must fit in four
    // bits, since a fifth would land on the presence bit.
    return header_box(0, quint8(layout_byte(2) | 0x04 | (mask >> 2)), quint8((mask & 0x03) << 6));
}
constexpr int all_inputs = 0b1111;

// Plain form of an EventRow in seconds; last is the final second in which the event still holds.
struct Event
{
    int type;
    int value;
    std::uint32_t start;
    std::uint32_t last;
    friend bool operator==(const Event &, const Event &) = default;
};
void PrintTo(const Event &e, std::ostream *os)
{
    *os << "{" << e.type << "," << e.value << "," << e.start << "-" << e.last << "}";
}

class MatchedEvents : public ::testing::Test
{
protected:
    // File n gets the nth mask, or all four inputs when masks is shorter. Names restart at f0 on
    // each call, so a later call overwrites the files of an earlier one in the same test.
    QStringList write_files(const QList<QByteArray> &packets_of_files, const QList<int> &masks = {})
    {
        QStringList paths;
        for (const QByteArray &packets : packets_of_files) {
            const int mask = masks.value(paths.size(), all_inputs);
            paths.append(dir_.filePath(u"f%1.hgd"_s.arg(paths.size())));
            testing::write_bytes(paths.last(), header_recording(mask) + packets);
        }
        return paths;
    }
    std::vector<Event> events_of_files(const QStringList &paths, std::uint32_t start_s,
                                       std::uint32_t end_s)
    {
        std::vector<FileEvents> read;
        for (const QString &path : paths)
            read.push_back(read_file_events(path, start_s, end_s, 0));
        // Pointers are taken only once read is complete, since growing the vector could move its
        // elements.
        QList<const FileEvents *> files;
        for (const FileEvents &file : read)
            files.append(&file);
        return events_of(join_file_events(files, {}));
    }
    static std::vector<Event> events_of(const QList<EventRow> &rows)
    {
        std::vector<Event> events;
        for (const EventRow &row : rows) {
            // A time that does not convert becomes 0, which no expected event uses, so it shows as
            // a mismatch.
            events.push_back({row.type, row.value,
                              local_seconds(row.interval.period.start).value_or(0),
                              local_seconds(row.interval.period.end).value_or(0)});
        }
        return events;
    }
    QTemporaryDir dir_;
};

TEST_F(MatchedEvents, JoinAcrossFilesFromPacketHeadersOnly)
{
    // Inputs are bit masks in the packets but numbers from 1 in the expected events: a picture
    // with 4 shows input 3, one with 8 shows input 4.
    const struct
    {
        const char *what;
        QList<QByteArray> files;
        std::uint32_t start_s;
        std::uint32_t end_s;
        std::vector<Event> expected;
    } cases[] = {
        {"on at the end of one file and the start of the next",
         {picture(10, 0) + picture(11, 1), picture(12, 1) + picture(13, 0)},
         0,
         100,
         {{eEventInput, 1, 11, 12}}},
        {"a file showing it off between ends it",
         {picture(10, 1), picture(11, 0), picture(12, 1)},
         0,
         100,
         {{eEventInput, 1, 10, 10}, {eEventInput, 1, 12, 12}}},
        {"a file that tells nothing of the inputs leaves them on",
         {picture(10, 2), sound(11, std::nullopt), picture(12, 2) + picture(13, 0)},
         0,
         100,
         {{eEventInput, 2, 10, 12}}},
        {"sound that tells the inputs ends them",
         {picture(10, 2), sound(11, 0) + picture(12, 2)},
         0,
         100,
         {{eEventInput, 2, 10, 10}, {eEventInput, 2, 12, 12}}},
        {"a truncated last packet is not read",
         {picture(10, 1) + picture(11, 1) + cut(picture(12, 1))},
         0,
         100,
         {{eEventInput, 1, 10, 11}}},
        {"the period cuts what lies outside",
         {picture(9, 1) + picture(10, 1) + picture(11, 0), picture(12, 4) + picture(13, 4)},
         10,
         12,
         {{eEventInput, 1, 10, 10}, {eEventInput, 3, 12, 12}}},
        {"motion windows and inputs, sorted by start",
         {picture(10, 0, 2) + picture(11, 8, 2), picture(12, 8) + picture(13, 0)},
         0,
         100,
         {{eEventMotion, 2, 10, 11}, {eEventInput, 4, 11, 12}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(events_of_files(write_files(c.files), c.start_s, c.end_s), c.expected) << c.what;
}

TEST_F(MatchedEvents, OnlyInputsTheMaskRecordsAreEvents)
{
    // In the last case the middle file records input 1 alone, so its bit for input 2 is ignored
    // and the event breaks after second 10, though all four pictures have that bit set.
    const struct
    {
        const char *what;
        QList<QByteArray> files;
        QList<int> masks;
        std::vector<Event> expected;
    } cases[] = {
        {"a mask of inputs 2 and 4",
         {picture(10, 0b1111) + picture(11, 0)},
         {0b1010},
         {{eEventInput, 2, 10, 10}, {eEventInput, 4, 10, 10}}},
        {"a mask of none leaves the motion windows",
         {picture(10, 0b1111, 1) + picture(11, 0)},
         {0b0000},
         {{eEventMotion, 1, 10, 10}}},
        {"sound that tells the inputs is masked too",
         {sound(10, 0b0110) + sound(11, 0)},
         {0b0100},
         {{eEventInput, 3, 10, 10}}},
        {"an input the next file does not record ends there",
         {picture(10, 0b0010), picture(11, 0b0010) + picture(12, 0b0010), picture(13, 0b0010)},
         {0b0010, 0b0001, 0b0010},
         {{eEventInput, 2, 10, 10}, {eEventInput, 2, 13, 13}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(events_of_files(write_files(c.files, c.masks), 0, 100), c.expected) << c.what;

    // Without the presence bit the mask is input 1 alone.
    const QString path = dir_.filePath(u"plain.hgd"_s);
    testing::write_bytes(path, header_box(0, layout_byte(2)) + picture(10, 0b1111));
    EXPECT_EQ(events_of_files({path}, 0, 100), (std::vector<Event>{{eEventInput, 1, 10, 10}}));
}

TEST_F(MatchedEvents, CacheReadsAFileAgainOnceItHasGrown)
{
    const QString path = write_files({picture(10, 1)}).first();
    FileEventCache cache;
    EXPECT_EQ(events_of(join_file_events({&cache.events(path, 0, 100, 0)}, {})),
              (std::vector<Event>{{eEventInput, 1, 10, 10}}));
    // Same name and same period as before, so only the changed file can lead to a new result. A
    // stale entry would still end the event at second 10.
    testing::write_bytes(path, header_box(0, layout_byte(2)) + picture(10, 1) + picture(11, 1));
    EXPECT_EQ(events_of(join_file_events({&cache.events(path, 0, 100, 0)}, {})),
              (std::vector<Event>{{eEventInput, 1, 10, 11}}));
}

} // namespace
} // namespace vestra
