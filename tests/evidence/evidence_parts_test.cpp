/*
 * Exercises the building blocks of an evidence package on their own, without starting the program:
 * moments read from photo and clip names, the clip chosen for a swipe, the log lines inside a
 * window, the checksum list and the time form of the command line. Names, times and one log go
 * straight in as text, while the functions that read a folder get files written into a temporary
 * one. Refused names and times are expected to give an empty optional.
 */
#include "common/command_line_time.h"
#include "evidence/checksums.h"
#include "evidence/door_media_files.h"
#include "evidence/log_excerpt.h"
#include "tests/support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Year and month are fixed, so a caller gives just the day of May 2008 and the clock time.
QDateTime wall(int day, int hour, int minute, int second)
{
    return wall_time(QDate(2008, 5, day), QTime(hour, minute, second));
}

TEST(EvidenceNames, PhotoAndClipNamesGiveTheirMomentOrNothing)
{
    const std::optional<QDateTime> none;
    // The card number may hold dashes itself, so the date, the time and the last field have to be
    // found from the end of the name. 080532 and 096056 have the right shape but name day 32 and
    // minute 60, and 08050-1090056 keeps the total length with one dash moved by a place.
    const QList<std::pair<QString, std::optional<QDateTime>>> photos = {
        {u"0004212345-080501-090056-C.jpg"_s, wall(1, 9, 0, 56)},
        {u"0004212345-080501-235959-5.jpg"_s, wall(1, 23, 59, 59)},
        {u"12-34-080501-090056-1.jpg"_s, wall(1, 9, 0, 56)}, // a dash in the card number
        {u"0004212345-080501-090056-6.jpg"_s, none},
        {u"0004212345-080501-090056-c.jpg"_s, none},
        {u"-080501-090056-C.jpg"_s, none},
        {u"0004212345-080532-090056-C.jpg"_s, none},
        {u"0004212345-080501-096056-C.jpg"_s, none},
        {u"0004212345-08050-1090056-C.jpg"_s, none},
        {u"0004212345-080501-090056-C.jpeg"_s, none},
        {u".jpg"_s, none},
    };
    for (const auto &[name, expected] : photos)
        EXPECT_EQ(photo_name_time(name), expected) << name.toStdString();

    // A clip name has no card number in front and must fit exactly: one type letter, a dash
    // between date and time, digits throughout and a lower-case ending.
    const QList<std::pair<QString, std::optional<QDateTime>>> clips = {
        {u"080501-090056-D.hgd"_s, wall(1, 9, 0, 56)},
        {u"080501-090056-C.hgd"_s, wall(1, 9, 0, 56)},
        {u"080501-090056-DD.hgd"_s, none},
        {u"080501_090056-D.hgd"_s, none},
        {u"080501-090056-D.HGD"_s, none},
        {u"08a501-090056-D.hgd"_s, none},
        {u"080501-250056-D.hgd"_s, none},
    };
    for (const auto &[name, expected] : clips) {
        const std::optional<ClipNameFacts> facts = clip_name_facts(name);
        // Just the moment is compared, so the facts are first reduced to an optional moment, which
        // is empty for a refused name.
        EXPECT_EQ(facts ? std::optional(facts->when) : std::nullopt, expected)
            << name.toStdString();
    }
}

TEST(EvidenceNames, TheClipOfASwipeIsItsTypeCClipElseTheNearestWithinFiveSeconds)
{
    struct Case
    {
        QStringList names;
        const char *expected; // empty: none
    };
    // The swipe is at 09:00:56. A type C clip wins over a D clip of the same second, and at
    // 09:00:58 it also wins over a D clip equally far away at 09:00:54. Between other types the
    // distance decides: M at two seconds beats D at three. On a tie the earlier clip wins, as
    // 09:00:51 does over 09:01:01, which also shows that five seconds still count, while six do
    // not. A clip with the swipe's clock time on the next day does not match.
    const QList<Case> cases = {
        {{u"080501-090056-D.hgd"_s, u"080501-090056-C.hgd"_s, u"080501-090057-C.hgd"_s},
         "080501-090056-C.hgd"},
        {{u"080501-090053-D.hgd"_s, u"080501-090058-M.hgd"_s}, "080501-090058-M.hgd"},
        {{u"080501-090054-D.hgd"_s, u"080501-090058-M.hgd"_s}, "080501-090054-D.hgd"},
        {{u"080501-090054-D.hgd"_s, u"080501-090058-C.hgd"_s}, "080501-090058-C.hgd"},
        {{u"080501-090051-D.hgd"_s, u"080501-090101-D.hgd"_s}, "080501-090051-D.hgd"},
        {{u"080501-090050-D.hgd"_s, u"080501-090102-D.hgd"_s, u"080502-090056-C.hgd"_s}, ""},
        {{}, ""},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        for (const QString &name : c.names)
            testing::write_bytes(dir.filePath(name), "clip");
        const std::optional<QString> found = event_clip_for_swipe(dir.path(), wall(1, 9, 0, 56));
        const QString expected = QString::fromLatin1(c.expected);
        // A found clip comes back as its full path in the folder; no clip is compared as an empty
        // string.
        EXPECT_EQ(found.value_or(QString()),
                  expected.isEmpty() ? QString() : QDir(dir.path()).filePath(expected))
            << c.names.join(u' ').toStdString();
    }
}

TEST(EvidenceLog, LinesAreTakenAsTheyStandByTheirTimeField)
{
    // The window runs from 09:00:46 to 09:01:06 with both ends included, so 09:00:45 falls just
    // outside. Lines with a malformed time field, such as 9:00:50 and 09:00:5x, are skipped
    // without ending the read.
    const QByteArray log = "\"09:00:45\",\"1\",\"a\",\"\xb6i\"\r\n"
                           "\"09:00:46\",\"2\",\"b\",\"\xb6i\"\n" // a bare line feed kept
                           "\xff\xfe garbage\r\n"
                           "\"9:00:50\",\"3\",\"c\",\"d\"\r\n"
                           "\"09:00:5x\",\"3\",\"c\",\"d\"\r\n"
                           "\"\r\n"
                           "\"09:01:06\",\"4\",\"\xa4\xfd\",\"  \"\r\n"
                           "\"09:01:06\",\"5\",\"e\",\"f\""; // unfinished last line
    const LogExcerpt excerpt =
        log_lines_in_window(log, QDate(2008, 5, 1), {wall(1, 9, 0, 56), 10, 10});
    EXPECT_EQ(excerpt.bytes, "\"09:00:46\",\"2\",\"b\",\"\xb6i\"\n"
                             "\"09:01:06\",\"4\",\"\xa4\xfd\",\"  \"\r\n"
                             "\"09:01:06\",\"5\",\"e\",\"f\"");
    ASSERT_EQ(excerpt.events.size(), 3);
    EXPECT_EQ(excerpt.events[0].when, wall(1, 9, 0, 46));
    // The excerpt keeps the raw cp950 bytes, but the events hold decoded text: byte b6 and the
    // letter i together are 進.
    EXPECT_EQ(excerpt.events[0].event.third, u"進"_s);
    EXPECT_EQ(excerpt.events[1].event.second, u"王"_s);
    EXPECT_EQ(excerpt.events[2].event.card_no, u"5"_s);
}

TEST(EvidenceLog, AWindowAcrossMidnightReadsBothDaysInOrder)
{
    QTemporaryDir dir;
    testing::write_bytes(dir.filePath(u"2008-5-1.txt"_s), "\"23:59:40\",\"1\",\"a\",\"b\"\r\n"
                                                          "\"23:59:50\",\"2\",\"a\",\"b\"\r\n"
                                                          "\"00:00:05\",\"3\",\"a\",\"b\"\r\n");
    testing::write_bytes(dir.filePath(u"2008-5-2.txt"_s), "\"00:00:05\",\"4\",\"a\",\"b\"\r\n"
                                                          "\"00:00:30\",\"5\",\"a\",\"b\"\r\n");
    // The window is 23:59:45 to 00:00:15. A line is dated by the file it stands in, so card 3 at
    // 00:00:05 in the file of 1 May lies almost a day too early and is dropped, while card 4 with
    // the same clock time on 2 May is taken.
    const LogExcerpt excerpt = read_log_excerpt(dir.path(), {wall(2, 0, 0, 0), 15, 15});
    EXPECT_EQ(excerpt.bytes, "\"23:59:50\",\"2\",\"a\",\"b\"\r\n"
                             "\"00:00:05\",\"4\",\"a\",\"b\"\r\n");
    ASSERT_EQ(excerpt.events.size(), 2);
    EXPECT_EQ(excerpt.events[1].when, wall(2, 0, 0, 5));
}

TEST(EvidenceSums, EveryOtherFileBelowTheFolderByRelativeNameFromAnyCurrentFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"pkg/sub"_s);
    testing::write_bytes(dir.filePath(u"pkg/b.txt"_s), "abc");
    testing::write_bytes(dir.filePath(u"pkg/sub/a.txt"_s), "");
    // An older checksum list must not be listed itself, since a file cannot hold its own digest.
    testing::write_bytes(dir.filePath(u"pkg/SHA256SUMS"_s), "old");
    // sha256sum of "abc" and of nothing, as coreutils prints them.
    const QByteArray expected =
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  b.txt\n"
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  sub/a.txt\n";
    EXPECT_EQ(sha256sums(dir.filePath(u"pkg"_s), u"SHA256SUMS"_s), expected);
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const std::optional<QByteArray> relative = sha256sums(u"pkg"_s, u"SHA256SUMS"_s);
    // The current folder belongs to the whole process, so it is put back before the check and
    // before the temporary folder is removed.
    QDir::setCurrent(current);
    EXPECT_EQ(relative, expected);
}

TEST(CommandLineTime, OnlyTheFixedFormTakes)
{
    EXPECT_EQ(parse_command_line_time(u"2008-05-01 09:00:56"_s), wall(1, 9, 0, 56));
    EXPECT_EQ(command_line_time(wall(1, 9, 0, 56)), u"2008-05-01 09:00:56"_s);
    // 30 February and 24:00:00 have the right shape but name no moment, so checking the digits and
    // separators alone would let them through.
    for (const QString &wrong :
         {u"2008-5-01 09:00:56"_s, u"2008-05-01 9:00:56"_s, u"2008-05-01T09:00:56"_s,
          u"2008-02-30 09:00:56"_s, u"2008-05-01 24:00:00"_s, u"2008-05-01 09:00:56 "_s, u""_s,
          u"yesterday"_s})
        EXPECT_FALSE(parse_command_line_time(wrong)) << wrong.toStdString();
}

} // namespace
} // namespace vestra
