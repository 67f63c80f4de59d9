/*
 * Checks the reading of a day's swipes from a log folder, the filters on them, the date form in
 * photo names and the search for days that have a log. Each test writes files into its own
 * temporary folder and calls the free functions on it, so the tests share nothing but the constant
 * log bytes.
 */
#include "swipeviewer/swipe_query.h"
#include "tests/support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Written with python3's cp950 codec: 王小明 \xa4\xfd\xa4p\xa9\xfa, 陳美玲
// \xb3\xaf\xac\xfc\xac\xc2, 進 \xb6i, 出 \xa5X, 遙控開門 \xbb\xbb\xb1\xb1\xb6}\xaa\xf9.
const QByteArray kLog = "\"08:01:02\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xb6i\"\r\n"
                        "\"08:15:00\",\"0000100000\",\"\xb3\xaf\xac\xfc\xac\xc2\",\"\xa5X\"\r\n"
                        "\"09:00:03\",\"9999999999\",\"\xbb\xbb\xb1\xb1\xb6}\xaa\xf9\",\"  \"\r\n"
                        "\"10:20:30\",\"\",\"\",\"\xb6i\"\r\n"
                        "\"17:30:00\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xa5X\"\r\n";

// value() throws when the day has no log, so a missing file fails the test and is not taken for a
// day without matching swipes.
QStringList times(const std::optional<std::vector<DailyLogRecord>> &records)
{
    QStringList result;
    for (const DailyLogRecord &record : records.value())
        result.append(record.time);
    return result;
}

TEST(SwipeQuery, FiltersByCardAndDirectionKeepingFileOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing::write_bytes(dir.filePath(u"2008-5-1.txt"_s), kLog);
    const QDate day(2008, 5, 1);
    using D = SwipeFilter::Direction;
    struct Case
    {
        SwipeFilter filter;
        QStringList expected;
    };
    // The 09:00:03 record has a blank direction, so it is listed under all and under neither in
    // nor out. Card numbers are compared as whole text: 4212345 does not find 0004212345.
    const Case cases[] = {
        {{false, {}, D::all},
         {u"08:01:02"_s, u"08:15:00"_s, u"09:00:03"_s, u"10:20:30"_s, u"17:30:00"_s}},
        {{false, {}, D::in}, {u"08:01:02"_s, u"10:20:30"_s}},
        {{false, {}, D::out}, {u"08:15:00"_s, u"17:30:00"_s}},
        // The card box counts only while ticked; ticked and empty keeps empty card numbers.
        {{false, u"0004212345"_s, D::all},
         {u"08:01:02"_s, u"08:15:00"_s, u"09:00:03"_s, u"10:20:30"_s, u"17:30:00"_s}},
        {{true, {}, D::all}, {u"10:20:30"_s}},
        {{true, u"0004212345"_s, D::all}, {u"08:01:02"_s, u"17:30:00"_s}},
        {{true, u"0004212345"_s, D::out}, {u"17:30:00"_s}},
        {{true, u"4212345"_s, D::all}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.join(u' ').toStdString());
        EXPECT_EQ(times(query_day(QDir::toNativeSeparators(dir.path()), day, c.filter)),
                  c.expected);
    }
}

TEST(SwipeQuery, DayLogAndPhotoNamesCarryTheDateWithoutAndWithZeros)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing::write_bytes(dir.filePath(u"2008-05-01.txt"_s), kLog);
    // A log name with padded month and day is not found; the query wants 2008-5-1.txt.
    EXPECT_FALSE(query_day(dir.path(), QDate(2008, 5, 1), {}));
    testing::write_bytes(dir.filePath(u"2008-5-1.txt"_s), kLog);
    EXPECT_TRUE(query_day(dir.path(), QDate(2008, 5, 1), {}));
    EXPECT_EQ(photo_date(QDate(2008, 5, 1)), u"080501");
    EXPECT_EQ(photo_date(QDate(2024, 12, 31)), u"241231");
}

TEST(SwipeQuery, DaysWithLogAreThoseWhoseDailyFileExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &name :
         {u"2008-3-1.txt"_s, u"2008-3-31.txt"_s, u"2008-3.txt"_s, u"2008-4-2.txt"_s})
        testing::write_bytes(dir.filePath(name), kLog);
    // A folder with a log's name is no log, so day 15 stays out. So do 2008-3.txt, which names no
    // day, and the April file.
    QDir(dir.path()).mkdir(u"2008-3-15.txt"_s);
    EXPECT_EQ(days_with_log(dir.path(), 2008, 3), (QSet<int>{1, 31}));
    // A month that does not exist gives an empty set, not a failure.
    EXPECT_EQ(days_with_log(dir.path(), 2008, 13), QSet<int>{});
}

} // namespace
} // namespace vestra
