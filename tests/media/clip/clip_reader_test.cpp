#include "common/clock.h"
#include "media/clip/clip_reader.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::be;
using testing::header_box;
using testing::layout_byte;
using testing::packet;

class ClipReaderTest : public ::testing::Test
{
protected:
    QString write_clip(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        testing::write_bytes(path, bytes);
        return path;
    }
    QTemporaryDir dir_;
};

struct NameCase
{
    const char *name;
    QString file;
    bool opens;
};

class ClipNaming : public ClipReaderTest, public ::testing::WithParamInterface<NameCase>
{};

TEST_P(ClipNaming, AppliesTheOpeningRules)
{
    const QByteArray clip = header_box(0, layout_byte(1)) + packet("jpeg", 0, 0, 1, 0);
    write_clip(u"door-1.hgd"_s, clip);
    write_clip(u"a234567890123456789012345678.hgd"_s, clip);
    write_clip(u"a2345678901234567890123456789.hgd"_s, clip);
    write_clip(u"DOOR.HGD"_s, clip);
    write_clip(u"empty.hgd"_s, {});
    write_clip(u"short.hgd"_s, clip.left(16));
    write_clip(u"justheader.hgd"_s, clip.left(17));

    ClipReader reader;
    const bool opened = reader.open(dir_.filePath(GetParam().file), 0);
    EXPECT_EQ(opened, GetParam().opens) << qPrintable(reader.error());
    EXPECT_EQ(reader.error().isEmpty(), GetParam().opens);
    if (opened) {
        EXPECT_TRUE(reader.path().endsWith(u".hgd"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ClipNaming,
    ::testing::Values(NameCase{"Hgd", u"door-1.hgd"_s, true},
                      NameCase{"DesStandsForHgd", u"door-1.des"_s, true},
                      NameCase{"DiaStandsForHgd", u"door-1.dia"_s, true},
                      NameCase{"UpperCase", u"DOOR.HGD"_s, false},
                      NameCase{"OtherExtension", u"door-1.avi"_s, false},
                      NameCase{"NoExtension", u"door-1"_s, false},
                      NameCase{"Base28", u"a234567890123456789012345678.hgd"_s, true},
                      NameCase{"Base29", u"a2345678901234567890123456789.hgd"_s, false},
                      NameCase{"Missing", u"missing.hgd"_s, false},
                      NameCase{"Empty", u"empty.hgd"_s, false},
                      NameCase{"HeaderOf16", u"short.hgd"_s, false},
                      NameCase{"HeaderOf17", u"justheader.hgd"_s, true}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(ClipPath, CountsBaseNameAndPathLength)
{
    EXPECT_EQ(clip_path_for(u"c:\\Record\\x.y\\door.dia"_s), u"c:\\Record\\x.y\\door.hgd"_s);
    EXPECT_FALSE(clip_path_for(u"c:\\dir.d\\noext"_s));
    const QString folder = QString(254 - 9, u'f');
    EXPECT_TRUE(clip_path_for(folder + u"/door.hgd"_s));
    QString error;
    EXPECT_FALSE(clip_path_for(folder + u"/doorx.hgd"_s, &error));
    EXPECT_TRUE(error.contains(u"254"_s));
}

TEST_F(ClipReaderTest, ReportsTheStreamKind)
{
    const struct
    {
        quint8 byte12;
        const char *first_tag;
        ClipKind kind;
    } cases[] = {
        {layout_byte(1), "mp4v", ClipKind::video}, {layout_byte(1), "7221", ClipKind::audio},
        {layout_byte(1), "aac ", ClipKind::audio}, {layout_byte(1), "xvid", ClipKind::none},
        {layout_byte(2), "xvid", ClipKind::av},    {layout_byte(3), "mp4v", ClipKind::none},
        {layout_byte(0), "mp4v", ClipKind::none},
    };
    for (const auto &c : cases) {
        const QString path =
            write_clip(u"kind.hgd"_s, header_box(3, c.byte12) + packet(c.first_tag, 0, 0, 0, 0));
        ClipReader reader;
        ASSERT_TRUE(reader.open(path, 0));
        EXPECT_EQ(reader.kind(), c.kind) << c.first_tag << " " << int(c.byte12);
    }
}

TEST_F(ClipReaderTest, ReadsPacketsFromOffsetNPlus25)
{
    for (int n : {0, 9}) {
        const QByteArray first = packet("mp4v", 0x01, 0, 100, 5, {}, "key");
        const QByteArray second = packet("mp4v", 0x10, 0, 100, 45, {}, "delta");
        const QString path = write_clip(u"n.hgd"_s, header_box(n, layout_byte(1)) + first + second);
        ClipReader reader;
        ASSERT_TRUE(reader.open(path, 0));
        auto packet_one = reader.next_packet();
        ASSERT_TRUE(packet_one);
        EXPECT_EQ(packet_one->offset, n + 25);
        EXPECT_EQ(packet_one->bytes, first);
        EXPECT_EQ(packet_one->payload(), "key");
        auto packet_two = reader.next_packet();
        ASSERT_TRUE(packet_two);
        EXPECT_EQ(packet_two->offset, n + 25 + first.size());
        EXPECT_EQ(packet_two->payload(), "delta");
        EXPECT_FALSE(reader.next_packet());
    }
}

// One packet read into again and again: a shorter packet after a longer one
// must come out whole and alone, and a copy taken before must keep its bytes.
TEST_F(ClipReaderTest, ReadingIntoOnePacketGivesEachPacketAsWritten)
{
    const QByteArray payloads[] = {QByteArray(3000, 'k'), "d1", QByteArray(5000, 'e')};
    const QByteArray packets[] = {
        packet("mp4v", 0x01, 0, 100, 5, {}, payloads[0]),
        packet("mp4v", 0x10, 0, 100, 45, {}, payloads[1]),
        packet("mp4v", 0x10, 0, 100, 85, {}, payloads[2]),
    };
    const QString path = write_clip(u"into.hgd"_s, header_box(0, layout_byte(1)) + packets[0]
                                                       + packets[1] + packets[2]);
    ClipReader reader;
    ASSERT_TRUE(reader.open(path, 0));
    ClipPacket into;
    QByteArray held;
    qint64 offset = 25;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.next_packet_into(into)) << i;
        EXPECT_EQ(into.offset, offset) << i;
        EXPECT_EQ(into.bytes, packets[i]) << i;
        EXPECT_EQ(into.payload(), payloads[i]) << i;
        if (i == 0)
            held = into.bytes;
        offset += packets[i].size();
    }
    EXPECT_EQ(held, packets[0]);
    EXPECT_FALSE(reader.next_packet_into(into));
}

TEST_F(ClipReaderTest, ScanFindsSeekPointsAndTimeRange)
{
    // mp4v: key frames only. Local stamps so times read as stored.
    QByteArray mp4v = header_box(0, layout_byte(1));
    const quint8 local = 0x20;
    mp4v += packet("mp4v", 0x10, local, 10, 0);   // before the first key frame
    mp4v += packet("mp4v", 0x00, local, 10, 500); // key
    mp4v += packet("mp4v", 0x20, local, 11, 0);
    mp4v += packet("mp4v", 0x00, local, 11, 500); // key
    ClipReader reader;
    ASSERT_TRUE(reader.open(write_clip(u"mp4v.hgd"_s, mp4v), 0));
    ClipScan scan = reader.scan();
    EXPECT_EQ(scan.packets, 4);
    EXPECT_EQ(scan.start_ms, 10000);
    EXPECT_EQ(scan.end_ms, 11500);
    EXPECT_EQ(scan.seek_points, (std::vector<SeekPoint>{{25 + 24, 10500}, {25 + 3 * 24, 11500}}));
    EXPECT_EQ(scan.end_offset, mp4v.size());

    // jpeg and audio: the first packet, then more than 3 s after the previous seek point.
    QByteArray jpeg = header_box(0, layout_byte(1));
    const std::vector<std::pair<quint32, quint16>> times = {{0, 0}, {1, 0}, {3, 0}, {3, 1},
                                                            {5, 0}, {6, 2}, {9, 2}, {9, 3}};
    for (const auto &[seconds, ms] : times)
        jpeg += packet(seconds % 2 ? "GAMR" : "jpeg", 0x10, local, seconds, ms);
    ASSERT_TRUE(reader.open(write_clip(u"jpeg.hgd"_s, jpeg), 0));
    scan = reader.scan();
    std::vector<qint64> seek_times;
    for (const auto &point : scan.seek_points)
        seek_times.push_back(point.time_ms);
    EXPECT_EQ(seek_times, (std::vector<qint64>{0, 3001, 6002, 9003}));
}

// Sets the process's zone for one test; the previous zone comes back after it.
class ScopedZone
{
public:
    explicit ScopedZone(const QByteArray &zone)
        : previous_(qgetenv("TZ"))
        , had_zone_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone()
    {
        if (had_zone_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    bool had_zone_;
};

TEST_F(ClipReaderTest, ScanShiftsUtcStampsByTheStandardOffset)
{
    const QByteArray clip = header_box(0, layout_byte(1)) + packet("jpeg", 0, 0, 1000, 7)
                            + packet("jpeg", 0, 0x20, 1000, 8);
    const QString path = write_clip(u"utc.hgd"_s, clip);
    // Summer in Berlin: the standard offset is one hour, daylight saving left out.
    const FakeClock summer(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC));
    const ScopedClock use_summer(summer);
    const struct
    {
        const char *zone;
        qint64 offset_s;
    } zones[] = {
        {"Asia/Taipei", 8 * 3600}, {"Europe/Berlin", 3600}, {"America/New_York", -5 * 3600}};
    for (const auto &zone : zones) {
        const ScopedZone in_zone(zone.zone);
        ClipReader reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(reader.zone_offset_s(), zone.offset_s) << zone.zone;
        const ClipScan scan = reader.scan();
        EXPECT_EQ(scan.start_ms, (1000 + zone.offset_s) * 1000 + 7) << zone.zone;
        EXPECT_EQ(scan.end_ms, 1000 * 1000LL + 8) << zone.zone; // a local stamp stays
    }
}

TEST_F(ClipReaderTest, FindsTheLastPacketFromTheEndOfTheFile)
{
    const QByteArray head = header_box(2, layout_byte(1));
    const QByteArray good = packet("jpeg", 0, 0x20, 1, 0) + packet("jpeg", 0, 0x20, 2, 0);
    const QByteArray last = packet("jpeg", 0, 0x20, 3, 250, {}, QByteArray(100, 'j'));
    const struct
    {
        const char *what;
        QByteArray bytes;
        std::optional<qint64> end_ms;
    } cases[] = {
        {"whole packets", head + good + last, 3250},
        {"a payload ending in bytes that read as a packet",
         head + good + packet("mp4v", 0, 0x20, 4, 0, {}, packet("jpeg", 0, 0x20, 9, 0)), 4000},
        {"a packet longer than the searched tail",
         head + good
             + packet("jpeg", 0, 0x20, 5, 0, {}, QByteArray(ClipReader::tail_search_size, 'j')),
         std::nullopt},
        {"truncated last packet", head + good + last.chopped(1), std::nullopt},
        {"no packet", head, std::nullopt},
        {"a stray byte after the last packet", head + good + last + 'x', std::nullopt},
    };
    for (const auto &c : cases) {
        ClipReader reader;
        ASSERT_TRUE(reader.open(write_clip(u"tail.hgd"_s, c.bytes), 0)) << c.what;
        const std::optional<PacketHeader> found = reader.last_header_from_end();
        ASSERT_EQ(found.has_value(), c.end_ms.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(reader.time_ms(*found), *c.end_ms) << c.what;
        }
    }
}

TEST_F(ClipReaderTest, ClipEndsAtTruncatedOrInvalidPacket)
{
    const QByteArray head = header_box(2, layout_byte(1));
    const QByteArray good = packet("jpeg", 0, 0x20, 1, 0) + packet("jpeg", 0, 0x20, 2, 0);
    QByteArray zero_size = packet("jpeg", 0, 0x20, 3, 0);
    zero_size.replace(0, 4, be(0, 4));
    const QByteArray after = packet("jpeg", 0, 0x20, 4, 0);
    const QByteArray whole = packet("jpeg", 0, 0x20, 3, 0, {}, QByteArray(100, 'j'));
    const struct
    {
        const char *what;
        QByteArray tail;
    } cases[] = {
        {"truncated last packet", whole.left(whole.size() - 1)},
        {"truncated inside the size field", whole.left(3)},
        {"size 0", zero_size + after},
        {"unknown codec", packet("divx", 0, 0x20, 3, 0) + after},
    };
    for (const auto &c : cases) {
        ClipReader reader;
        ASSERT_TRUE(reader.open(write_clip(u"end.hgd"_s, head + good + c.tail), 0));
        const ClipScan scan = reader.scan();
        EXPECT_EQ(scan.packets, 2) << c.what;
        EXPECT_EQ(scan.end_ms, 2000) << c.what;
        EXPECT_EQ(scan.end_offset, head.size() + good.size()) << c.what;
        int read = 0;
        while (reader.next_packet())
            ++read;
        EXPECT_EQ(read, 2) << c.what;
    }
}

} // namespace
} // namespace vestra
