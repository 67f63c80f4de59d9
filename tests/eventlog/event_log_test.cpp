#include "common/clock.h"
#include "eventlog/event_log.h"
#include "tests/support/files.h"
#include "tests/support/small_filesystem.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Expected bytes were produced with python3's cp950 codec.
struct LogCase
{
    const char *what;
    QDateTime time;
    LogEvent event;
    const char *daily_name;
    const char *monthly_name;
    QByteArray daily;
    QByteArray monthly;
};

QList<LogCase> log_cases()
{
    return {
        {"accepted card at the entry reader",
         QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)),
         // 陳大文, 進
         {u"0004212345"_s, u"陳大文"_s, u"進"_s},
         "2024-3-7.txt",
         "2024-3.txt",
         QByteArray("\"14:05:09\",\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"\xb6i\"\r\n"),
         QByteArray("\"3 7\",\"14:05:09\",\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"\xb6i\"\r\n")},
        {"door code",
         QDateTime(QDate(2024, 12, 1), QTime(9, 0, 3)),
         // 密碼開門, two spaces
         {u"0000000000"_s, u"密碼開門"_s, u"  "_s},
         "2024-12-1.txt",
         "2024-12.txt",
         QByteArray("\"09:00:03\",\"0000000000\",\"\xb1K\xbdX\xb6}\xaa\xf9\",\"  \"\r\n"),
         QByteArray("\"12 1\",\"09:00:03\",\"0000000000\",\"\xb1K\xbdX\xb6}\xaa\xf9\",\"  \"\r\n")},
        {"short card number, quotes in the holder, exit reader",
         QDateTime(QDate(2025, 10, 23), QTime(23, 59, 59)),
         // 王"小"明 is written 王”小”明; 出
         {u"12345"_s, u"王\"小\"明"_s, u"出"_s},
         "2025-10-23.txt",
         "2025-10.txt",
         QByteArray(
             "\"23:59:59\",\"12345\",\"\xa4\xfd\xa1\xa8\xa4p\xa1\xa8\xa9\xfa\",\"\xa5X\"\r\n"),
         QByteArray("\"10 23\",\"23:59:59\",\"12345\",\"\xa4\xfd\xa1\xa8\xa4p\xa1\xa8\xa9\xfa\","
                    "\"\xa5X\"\r\n")},
    };
}

TEST(EventLog, WritesBothLinesByteForByte)
{
    for (const LogCase &c : log_cases()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        FakeClock clock(c.time);
        ScopedClock installed(clock);

        ASSERT_EQ(log_event(c.event.card_no, c.event.second, c.event.third, dir.path()),
                  LogResult::written);
        EXPECT_EQ(testing::read_bytes(dir.filePath(QString::fromLatin1(c.daily_name))), c.daily);
        EXPECT_EQ(testing::read_bytes(dir.filePath(QString::fromLatin1(c.monthly_name))),
                  c.monthly);

        // A second event appends; nothing earlier is rewritten.
        ASSERT_EQ(log_event(c.event.card_no, c.event.second, c.event.third, dir.path()),
                  LogResult::written);
        EXPECT_EQ(testing::read_bytes(dir.filePath(QString::fromLatin1(c.daily_name))),
                  c.daily + c.daily);
        EXPECT_EQ(testing::read_bytes(dir.filePath(QString::fromLatin1(c.monthly_name))),
                  c.monthly + c.monthly);
    }
}

TEST(EventLog, MissingFolderWritesNothing)
{
    QTemporaryDir dir;
    FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    ScopedClock installed(clock);

    EXPECT_EQ(log_event(u"0004212345"_s, u"x"_s, u"進"_s, dir.filePath(u"gone"_s)),
              LogResult::missing_folder);
    EXPECT_EQ(log_event(u"0004212345"_s, u"x"_s, u"進"_s, QString()), LogResult::missing_folder);
    // A file where the folder should be is not a folder either.
    testing::write_bytes(dir.filePath(u"plain"_s), "x");
    EXPECT_EQ(log_event(u"0004212345"_s, u"x"_s, u"進"_s, dir.filePath(u"plain"_s)),
              LogResult::missing_folder);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{u"plain"_s});
    EXPECT_EQ(kMissingLogFolder, u"該路徑不存在，無法紀錄");
}

TEST(EventLog, UnwritableLogIsReportedAsFailure)
{
    QTemporaryDir dir;
    FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    ScopedClock installed(clock);
    // The daily log's name is taken by a folder, so it cannot be opened.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"2024-3-7.txt"_s));

    EXPECT_EQ(log_event(u"0004212345"_s, u"x"_s, u"進"_s, dir.path()), LogResult::write_failed);
}

// A full disk: the failure is reported, both logs keep their whole lines and
// nothing of the refused line, and logging goes on once there is room.
TEST(EventLog, AFullDiskIsReportedAndTheLogsKeepTheirWholeLines)
{
    testing::SmallFilesystem disk(64 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    ScopedClock installed(clock);
    // Earlier lines end 20 bytes short of a disk page, so the next line needs
    // a page of its own that the full disk does not have.
    const auto earlier = [](const QByteArray &head) -> QByteArray {
        const qsizetype fixed = head.size() + QByteArray("\"0000000000\",\"\",\"  \"\r\n").size();
        return head + "\"0000000000\",\"" + QByteArray(4096 - 20 - fixed, 'x') + "\",\"  \"\r\n";
    };
    const QByteArray daily = earlier("\"14:00:00\",");
    const QByteArray monthly = earlier("\"3 7\",\"14:00:00\",");
    testing::write_bytes(disk.path(u"2024-3-7.txt"_s), daily);
    testing::write_bytes(disk.path(u"2024-3.txt"_s), monthly);
    disk.fill();

    EXPECT_EQ(log_event(u"0004212345"_s, u"陳大文"_s, u"進"_s, disk.path()),
              LogResult::write_failed);
    EXPECT_EQ(testing::read_bytes(disk.path(u"2024-3-7.txt"_s)), daily);
    EXPECT_EQ(testing::read_bytes(disk.path(u"2024-3.txt"_s)), monthly);

    disk.free();
    EXPECT_EQ(log_event(u"0004212345"_s, u"陳大文"_s, u"進"_s, disk.path()), LogResult::written);
    // 陳大文 and 進 in Big5, from python3's cp950 codec.
    EXPECT_EQ(testing::read_bytes(disk.path(u"2024-3-7.txt"_s)),
              daily + "\"14:05:09\",\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"\xb6i\"\r\n");
    EXPECT_EQ(testing::read_bytes(disk.path(u"2024-3.txt"_s)),
              monthly
                  + "\"3 7\",\"14:05:09\",\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"\xb6i\"\r\n");
}

} // namespace
} // namespace vestra
