/*
 * Covers the player's helpers that need no window: the texts of list items and messages, the
 * numbering of snapshots and the test for a stalled playback. Item texts matter beyond display,
 * because the period is read back from them by position. The snapshot counter and StallCheck keep
 * state between calls, so the order of calls within their tests is part of what is tested.
 */
#include "media/playback/playback_ctrl.h"
#include "player/record_texts.h"
#include "player/snapshot_names.h"
#include "player/stall_check.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

const PeriodParts kPeriod{{2008, 5, 1, 9, 30, 5}, {2008, 5, 1, 23, 0, 59}};

TEST(IntervalItem, PeriodAtFixedPositionsThenKindAndFormats)
{
    const struct
    {
        // Kind 1 is video, 2 audio and 3 both. The tail lists the video formats first and then the
        // audio ones, with a slash within each group; a flag value of 0 adds nothing.
        int kind;
        std::uint32_t audio, video;
        const char *tail;
    } cases[] = {
        {1, 256, 4, " V MPeg4"},
        {2, 256 | 1024, 4, " A 16K/stereo"},
        {3, 512 | 2048, 1 | 2 | 4, " A/V MJpeg/SHM/MPeg4 8K/mobile"},
        {3, 0, 0, " A/V"},
        {1, 0, 0, " V"},
    };
    for (const auto &c : cases) {
        // Audio comes before video in this initializer, so swapping the two would print the wrong
        // formats.
        const QString text = interval_item_text({kPeriod, c.kind, c.audio, c.video});
        EXPECT_EQ(text, u"2008/05/01 09:30:05 ~ 2008/05/01 23:00:59"_s + QString::fromUtf8(c.tail));
        // The text must lead back to the same period whatever tail follows it.
        EXPECT_EQ(interval_item_period(text), kPeriod);
    }
    // A text that ends before the second time, or names month 13, gives no period at all.
    EXPECT_EQ(interval_item_period(u"2008/05/01 09:30:05 ~ 2008/05/01"_s), std::nullopt);
    EXPECT_EQ(interval_item_period(u"2008/13/01 09:30:05 ~ 2008/05/01 23:00:59 V"_s), std::nullopt);
}

TEST(PlayerTexts, EventsStampsAndMessages)
{
    // The event text ends in its two numbers and leaves out the kind and format tail.
    EXPECT_EQ(event_item_text({{kPeriod, 1, 0, 4}, 2, 3}),
              u"2008/05/01 09:30:05 ~ 2008/05/01 23:00:59  t=2 v=3"_s);
    EXPECT_EQ(file_stamp(kPeriod.start), u"20080501093005"_s);
    // The second argument decides between the two texts for a stopped conversion: 1 reads as
    // interrupted, 0 as finished. For a failure it is the error number.
    EXPECT_EQ(avi_notify_text(eConversionStopped, 1, 120),
              u"AVI conversion interrupted, Total output size 120 KB!"_s);
    EXPECT_EQ(avi_notify_text(eConversionStopped, 0, 7),
              u"AVI conversion finished, Total output size 7 KB!"_s);
    EXPECT_EQ(avi_notify_text(eConversionFailed, 1108, 3),
              u"AVI Conversion stop with error1108, Total output size 3 KB!"_s);
    // With the end left out, a single moment is printed; otherwise both times are joined by two
    // hyphens.
    EXPECT_EQ(no_recording_text({2008, 5, 1, 9, 30, 5}), u"無錄影檔案2008/05/01 09:30:05"_s);
    EXPECT_EQ(no_recording_text({2008, 5, 1, 9, 30, 5, 2008, 5, 2, 0, 0, 0}),
              u"無錄影檔案2008/05/01 09:30:05--2008/05/02 00:00:00"_s);
}

TEST(SnapshotNames, NextNumberWhoseFileDoesNotExist)
{
    QTemporaryDir dir;
    quint32 counter = 0;
    EXPECT_EQ(next_snapshot_path(dir.path(), counter), dir.filePath(u"0.jpg"_s));
    // No file was written after the first call, so the 1 comes from the counter, not from the
    // folder.
    EXPECT_EQ(next_snapshot_path(dir.path(), counter), dir.filePath(u"1.jpg"_s));

    QTemporaryDir used;
    for (const char *name : {"0.jpg", "1.jpg", "3.jpg"}) {
        QFile file(used.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    counter = 0;
    // 0 and 1 exist, so 2 is handed out and the counter goes to 3. That one exists as well, so the
    // next call gives 4 and leaves 5.
    EXPECT_EQ(next_snapshot_path(used.path(), counter), used.filePath(u"2.jpg"_s));
    EXPECT_EQ(next_snapshot_path(used.path(), counter), used.filePath(u"4.jpg"_s));
    EXPECT_EQ(counter, 5u);
}

TEST(StallCheck, UnmovedPlayTimeCountsAfterOneAndAHalfSecondsOfMediaTime)
{
    // Ticks every 1500 ms; the play time as whole seconds moving at each speed.
    const struct
    {
        int speed;
        // At 1/16, 1500 ms of the clock move the media by about 93 ms, so the same whole second is
        // seen for up to 11 ticks, or 16.5 s. That stays below the 24 s (16 times 1500 ms) allowed
        // at this speed.
        qint64 media_ms_per_tick;
    } playing[] = {{1, 1500}, {16, 24000}, {-2, 750}, {-16, 93}};
    for (const auto &p : playing) {
        SCOPED_TRACE(p.speed);
        StallCheck check;
        qint64 media = 0;
        for (qint64 now = 0; now < 60000; now += 1500, media += p.media_ms_per_tick)
            EXPECT_FALSE(check.tick(media / 1000, p.speed, now, false)) << now;
    }
    // At 1/2 a time held for 3 s of the clock is the end; at 1X 1.5 s is.
    StallCheck slow;
    // The first tick has nothing to compare with and just notes the play time and the clock.
    EXPECT_FALSE(slow.tick(100, -2, 0, false));
    EXPECT_FALSE(slow.tick(100, -2, 1500, false));
    EXPECT_TRUE(slow.tick(100, -2, 3000, false));
    StallCheck normal;
    EXPECT_FALSE(normal.tick(100, 1, 0, false));
    EXPECT_TRUE(normal.tick(100, 1, 1500, false));
    // The end of the period counts at once.
    StallCheck ended;
    EXPECT_TRUE(ended.tick(100, -16, 0, true));
}

} // namespace
} // namespace vestra
