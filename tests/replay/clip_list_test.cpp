/*
 * Checks the rules that tie clip file names to what is shown, listed and deleted, using small
 * files in temporary folders. A name has the form yymmdd-hhmmss-X.hgd, and labels, day and hour
 * patterns and the days of a month are all derived from that layout without reading the contents.
 * Patterns feed the listing, and listed names feed the deletion. The last test is separate and
 * covers the arithmetic for resizing the player window.
 */
#include "common/window_size_rule.h"
#include "replay/clip_list.h"
#include "tests/support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// The date is taken from the first six characters, the time from the six after the first dash, and
// the category from the letter after the second. A letter with no label of its own is shown as it
// stands, as with Q; the match is case-sensitive, so m is not read as M.
TEST(ClipList, LabelsComeFromTheNameByPosition)
{
    struct Case
    {
        const char16_t *name;
        const char16_t *date;
        const char16_t *time;
        const char16_t *category;
    };
    for (const Case &c : {
             Case{u"240131-235959-R.hgd", u"24/01/31", u"23:59:59", u"門鈴"},
             Case{u"240131-000000-D.hgd", u"24/01/31", u"00:00:00", u"門窗感應器"},
             Case{u"991231-120000-M.hgd", u"99/12/31", u"12:00:00", u"移動偵測"},
             Case{u"240131-120000-P.hgd", u"24/01/31", u"12:00:00", u"連續密碼錯誤"},
             Case{u"240131-120000-C.hgd", u"24/01/31", u"12:00:00", u"刷卡錄影"},
             Case{u"240131-120000-E.hgd", u"24/01/31", u"12:00:00", u"錄影"},
             Case{u"240131-120000-S.hgd", u"24/01/31", u"12:00:00", u"特殊功能"},
             Case{u"240131-120000-Q.hgd", u"24/01/31", u"12:00:00", u"Q"},
             Case{u"240131-120000-m.hgd", u"24/01/31", u"12:00:00", u"m"},
         }) {
        const ClipLabels labels = clip_labels(QString::fromUtf16(c.name));
        EXPECT_EQ(labels.date, QString::fromUtf16(c.date))
            << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(labels.time, QString::fromUtf16(c.time));
        EXPECT_EQ(labels.category, QString::fromUtf16(c.category));
    }
}

// A new hour replaces an earlier one instead of adding to it: 240131-07*.hgd with hour 23 becomes
// 240131-23*.hgd. When the pattern names no day, the star stays in front, so *.hgd with hour 09
// becomes *-09*.hgd and finds that hour on any day.
TEST(ClipList, HourFilterKeepsTheDayOrTakesEveryDay)
{
    EXPECT_EQ(day_pattern(QDate(2024, 1, 31)), u"240131-*.hgd");
    struct Case
    {
        const char16_t *current;
        const char16_t *hour;
        const char16_t *expected;
    };
    for (const Case &c :
         {Case{u"240131-*.hgd", u"09", u"240131-09*.hgd"},
          Case{u"240131-07*.hgd", u"23", u"240131-23*.hgd"}, Case{u"*.hgd", u"09", u"*-09*.hgd"},
          Case{u"*-09*.hgd", u"00", u"*-00*.hgd"}}) {
        EXPECT_EQ(hour_pattern(QString::fromUtf16(c.current), QString::fromUtf16(c.hour)),
                  QString::fromUtf16(c.expected));
    }
}

TEST(ClipList, ListsMatchingClipsByNameAndDeletesOnlyThoseListed)
{
    QTemporaryDir dir;
    for (const char16_t *name : {u"240131-101500-M.hgd", u"240131-091500-C.hgd",
                                 u"240201-101500-R.hgd", u"240131-101500-M.des", u"notes.txt"})
        testing::write_bytes(dir.filePath(QString::fromUtf16(name)), "x");
    // A directory whose name fits the pattern, to show that only files are listed.
    QDir(dir.path()).mkdir(u"240131-sub.hgd"_s);
    const QString folder = QDir::toNativeSeparators(dir.path());

    // The 10:15 clip was written first, yet 09:15 comes first here: the order is by name, which
    // within a day is also by time.
    EXPECT_EQ(list_clips(folder, u"240131-*.hgd"_s),
              QStringList({u"240131-091500-C.hgd"_s, u"240131-101500-M.hgd"_s}));
    EXPECT_EQ(list_clips(folder, u"*-10*.hgd"_s),
              QStringList({u"240131-101500-M.hgd"_s, u"240201-101500-R.hgd"_s}));
    // QDir treats an empty path as the current directory, so an empty folder name has to give an
    // empty list rather than whatever lies there.
    EXPECT_TRUE(list_clips(u""_s, all_clips_pattern).isEmpty());

    // A clip gone meanwhile is passed over; the rest are deleted in list order.
    QStringList seen;
    const QStringList listed = {u"240131-091500-C.hgd"_s, u"240131-000000-X.hgd"_s,
                                u"240131-101500-M.hgd"_s};
    // The callback gets the row of each listed name, including the missing one, while the return
    // value counts only files actually removed: three rows, two deletions.
    EXPECT_EQ(delete_listed_clips(folder, listed, [&](int row) { seen.append(listed[row]); }), 2);
    EXPECT_EQ(seen, listed);
    // The February clip was not in the list and the .des file shares its base name with a deleted
    // clip; both must survive.
    EXPECT_EQ(list_clips(folder, all_clips_pattern), QStringList{u"240201-101500-R.hgd"_s});
    EXPECT_TRUE(QFile::exists(dir.filePath(u"240131-101500-M.des"_s)));
}

// Names with a path separator, directory names, the empty name and a clip that does not exist must
// all return false.
TEST(ClipList, OneClipIsDeletedOnlyByItsPlainNameInsideItsFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"events/sub"_s);
    const QString events = dir.filePath(u"events"_s);
    for (const char16_t *name :
         {u"events/250305-100000-M.hgd", u"events/sub/inner.hgd", u"outside.hgd", u"events/..hgd"})
        testing::write_bytes(dir.filePath(QString::fromUtf16(name)), "x");
    const QString folder = QDir::toNativeSeparators(events);

    struct Case
    {
        const char16_t *name;
        bool deleted;
    };
    for (const Case &c : {Case{u"../outside.hgd", false}, Case{u"..\\outside.hgd", false},
                          Case{u"sub/inner.hgd", false}, Case{u"sub", false}, Case{u"..", false},
                          Case{u".", false}, Case{u"", false}, Case{u"250305-000000-X.hgd", false},
                          Case{u"..hgd", true}, Case{u"250305-100000-M.hgd", true}}) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(delete_clip(folder, name), c.deleted) << name.toStdString();
    }
    // The return values alone would not show a deletion in the wrong place, so the files beside
    // and below the folder are checked as well.
    EXPECT_TRUE(QFile::exists(dir.filePath(u"outside.hgd"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"events/sub/inner.hgd"_s)));
    EXPECT_EQ(QDir(events).entryList(QDir::Files), QStringList());
}

// Two clips on the 5th give one entry. Day numbers 00 and 32 are dropped because March has no such
// days, and the .txt file does not count for the 6th.
TEST(ClipList, DaysWithClipsOfAMonth)
{
    QTemporaryDir dir;
    for (const char16_t *name :
         {u"250305-101500-M.hgd", u"250305-111500-M.hgd", u"250331-000000-C.hgd",
          u"250405-101500-M.hgd", u"240305-101500-M.hgd", u"250306-101500-M.txt",
          u"250300-101500-M.hgd", u"250332-101500-M.hgd"})
        testing::write_bytes(dir.filePath(QString::fromUtf16(name)), "x");
    EXPECT_EQ(clip_days(dir.path(), 2025, 3), QSet<int>({5, 31}));
    EXPECT_EQ(clip_days(dir.path(), 2025, 4), QSet<int>({5}));
    EXPECT_TRUE(clip_days(dir.path(), 2025, 2).isEmpty());
    EXPECT_TRUE(clip_days(u""_s, 2025, 3).isEmpty());
}

// At or above the start-up height the player gets the window height less its top and the margin:
// 9000 - 1440 - 700 = 6860. One unit below, at 5909, the window goes back to 5910 instead.
TEST(WindowSizeRule, PlayerTakesTheRoomOrTheWindowSnapsBack)
{
    struct Case
    {
        int window;
        bool snap_back;
        // Expected player height, or the window height to return to when snap_back is set.
        int size;
    };
    // Height: start-up 5910, player top 1440, margin 700.
    for (const Case &c : {Case{5910, false, 5910 - 1440 - 700}, Case{9000, false, 6860},
                          Case{5909, true, 5910}, Case{0, true, 5910}}) {
        const ResizeStep step = resize_step(c.window, 5910, 1440, 700);
        EXPECT_EQ(step.snap_back, c.snap_back) << c.window;
        EXPECT_EQ(c.snap_back ? step.window : step.player, c.size) << c.window;
    }
}

} // namespace
} // namespace vestra
