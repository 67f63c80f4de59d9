/*
 * Feeds Big5 day logs to the reader and compares the resulting records field by field.
 * parse_daily_log is tested on bytes in memory and read_daily_log on files, one of them written by
 * log_event under a fake clock, which holds writer and reader to the same format.
 */
#include "common/clock.h"
#include "eventlog/daily_log_reader.h"
#include "eventlog/event_log.h"
#include "tests/support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Big5 bytes below were produced with python3's cp950 codec.
// 王小明 \xa4\xfd\xa4p\xa9\xfa, 進 \xb6i, 出 \xa5X, 密碼開門 \xb1K\xbdX\xb6}\xaa\xf9
const QByteArray kDayLog = "\"08:01:02\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xb6i\"\r\n"
                           "\"09:00:03\",\"0000000000\",\"\xb1K\xbdX\xb6}\xaa\xf9\",\"  \"\r\n"
                           "\"17:30:00\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xa5X\"\r\n";

// A flat form of DailyLogRecord, whose last three fields sit inside its event member, so expected
// rows can be written as plain braces.
struct Fields
{
    QString time, card, second, third;
};

void expect_records(const std::vector<DailyLogRecord> &records, const std::vector<Fields> &expected)
{
    // Stops this helper before the loop could index past the shorter vector. The calling test
    // itself carries on.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].time, expected[i].time);
        EXPECT_EQ(records[i].event.card_no, expected[i].card);
        EXPECT_EQ(records[i].event.second, expected[i].second);
        EXPECT_EQ(records[i].event.third, expected[i].third);
    }
}

TEST(DailyLogReader, ReadsEveryRecordInFileOrderWithFieldsAsStored)
{
    // The two spaces in the second record were quoted in the file, so they are kept.
    expect_records(parse_daily_log(kDayLog),
                   {{u"08:01:02"_s, u"0004212345"_s, u"王小明"_s, u"進"_s},
                    {u"09:00:03"_s, u"0000000000"_s, u"密碼開門"_s, u"  "_s},
                    {u"17:30:00"_s, u"0004212345"_s, u"王小明"_s, u"出"_s}});
}

TEST(DailyLogReader, TakesValuesByTheDelimitedRules)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        std::vector<Fields> expected;
    };
    // Values are grouped in fours without regard to line ends. In the comma case eight values make
    // two records, and the second starts with 進, left over from the first line. Six values make
    // one record, and the remaining two are dropped.
    const Case cases[] = {
        {"plain values keep their text",
         "8:01:02, 00123 ,abc,\xb6i\r\n",
         {{u"8:01:02"_s, u"00123"_s, u"abc"_s, u"進"_s}}},
        {"empty card number and no final line end",
         "\"10:00:00\",\"\",\"x\",\"\xa5X\"",
         {{u"10:00:00"_s, QString(), u"x"_s, u"出"_s}}},
        {"an unfinished last record is dropped",
         "\"10:00:00\",\"1\",\"x\",\"\xa5X\"\r\n\"11:00:00\",\"2\"\r\n",
         {{u"10:00:00"_s, u"1"_s, u"x"_s, u"出"_s}}},
        {"a comma outside quotes shifts the values after it",
         "\"10:00:00\",\"1\",\"a\",b,\"\xb6i\"\r\n\"11:00:00\",\"2\",\"y\"\r\n",
         {{u"10:00:00"_s, u"1"_s, u"a"_s, u"b"_s}, {u"進"_s, u"11:00:00"_s, u"2"_s, u"y"_s}}},
        {"an empty file", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_records(parse_daily_log(c.bytes), c.expected);
    }
}

TEST(DailyLogReader, MissingFileIsNothingAndTheStationsOwnLinesReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(read_daily_log(dir.filePath(u"2024-3-7.txt"_s)));

    testing::write_bytes(dir.filePath(u"2008-5-1.txt"_s), kDayLog);
    const auto from_bytes = read_daily_log(dir.filePath(u"2008-5-1.txt"_s));
    ASSERT_TRUE(from_bytes);
    EXPECT_EQ(from_bytes->size(), 3u);

    // What log_event appends is what the reader hands back.
    FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    // Must be installed before log_event, which takes both the stamped time and the file name from
    // the clock.
    ScopedClock installed(clock);
    ASSERT_EQ(log_event(u"0004212345"_s, u"王\"小\"明"_s, u"進"_s, dir.path()), LogResult::written);
    ASSERT_EQ(log_event(u"0000000000"_s, u"密碼開門"_s, u"  "_s, dir.path()), LogResult::written);
    const auto written = read_daily_log(dir.filePath(daily_log_name(clock.now().date())));
    ASSERT_TRUE(written);
    // log_event writes a straight quote in the holder as ”, so that is what comes back.
    expect_records(*written, {{u"14:05:09"_s, u"0004212345"_s, u"王”小”明"_s, u"進"_s},
                              {u"14:05:09"_s, u"0000000000"_s, u"密碼開門"_s, u"  "_s}});
}

} // namespace
} // namespace vestra
