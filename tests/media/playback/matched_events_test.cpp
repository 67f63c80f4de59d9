#include "media/playback/matched_events.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    QString motion;
    for (int w = 1; w <= motion_window_count; ++w)
        motion += w == window ? u"11"_qs + QString(47, u'0') : u"0"_qs;
    return packet("jpeg", quint8(inputs), local_stamp, s, 0, bit_string(motion + u"0"_qs));
}
// Sound at second s that tells the inputs or, without them, nothing of them.
QByteArray sound(quint32 s, std::optional<int> inputs)
{
    return packet("729A", quint8(inputs.value_or(0)),
                  local_stamp | (inputs ? audio_inputs_valid : 0), s, 0);
}
QByteArray cut(const QByteArray &whole)
{
    return whole.left(whole.size() - 1);
}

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
    QStringList write_files(const QList<QByteArray> &packets_of_files)
    {
        QStringList paths;
        for (const QByteArray &packets : packets_of_files) {
            paths.append(dir_.filePath(u"f%1.hgd"_qs.arg(paths.size())));
            testing::write_bytes(paths.last(), header_box(0, layout_byte(2)) + packets);
        }
        return paths;
    }
    static std::vector<Event> events_of(const QList<EventRow> &rows)
    {
        std::vector<Event> events;
        for (const EventRow &row : rows) {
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
    for (const auto &c : cases) {
        const QStringList paths = write_files(c.files);
        std::vector<FileEvents> read;
        for (const QString &path : paths)
            read.push_back(read_file_events(path, c.start_s, c.end_s, 0));
        QList<const FileEvents *> files;
        for (const FileEvents &file : read)
            files.append(&file);
        EXPECT_EQ(events_of(join_file_events(files, {})), c.expected) << c.what;
    }
}

TEST_F(MatchedEvents, CacheReadsAFileAgainOnceItHasGrown)
{
    const QString path = write_files({picture(10, 1)}).first();
    FileEventCache cache;
    EXPECT_EQ(events_of(join_file_events({&cache.events(path, 0, 100, 0)}, {})),
              (std::vector<Event>{{eEventInput, 1, 10, 10}}));
    testing::write_bytes(path, header_box(0, layout_byte(2)) + picture(10, 1) + picture(11, 1));
    EXPECT_EQ(events_of(join_file_events({&cache.events(path, 0, 100, 0)}, {})),
              (std::vector<Event>{{eEventInput, 1, 10, 11}}));
}

} // namespace
} // namespace vestra
