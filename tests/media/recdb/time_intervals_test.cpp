/*
 * Feeds index entries to IntervalCollector and checks which intervals come out. Entries go in by
 * time through add, which returns false once later ones cannot matter, and finish hands over the
 * result. A run of continuing entries becomes one interval, and the asked period selects whole
 * runs without cutting them.
 */
#include "media/recdb/time_intervals.h"
#include "tests/media/recdb/recording_fixtures.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

using testing::audio_entry;
using testing::video_entry;

// Stops at the first false from add, then calls finish, which also delivers the run that is still
// open.
QList<TimeInterval> collect(const QList<DssEntry> &entries, Period asked)
{
    IntervalCollector collector(asked);
    for (const DssEntry &entry : entries) {
        if (!collector.add(entry))
            break;
    }
    return collector.finish();
}

constexpr Period kAll{0, 0xffffffff};

TEST(TimeIntervals, ContinuingEntriesMergeAndGapsSplit)
{
    // A video run that picks up audio and changes its coding, then a gap.
    const QList<DssEntry> entries = {video_entry(100, 159, false, 1),
                                     audio_entry(160, 219, true, 1), video_entry(220, 279, true, 2),
                                     video_entry(400, 459), video_entry(460, 519, true)};
    // The first run reports video flag 1 from its last coding, not 4 | 1 = 5, so a later coding
    // replaces the earlier one. Audio that appears halfway still makes the whole run kind 3.
    EXPECT_EQ(collect(entries, kAll),
              (QList<TimeInterval>{{{100, 279}, 3, 1, 512}, {{400, 519}, 1, 4, 0}}));
}

TEST(TimeIntervals, PeriodSelectsRunsByTheirEndAndStopsAfterItsEnd)
{
    // Both limits are inclusive: 299-399 still lists the run that ends at 299, and 300-600 takes
    // the one that starts at 600. The period 150-150 returns all of 100-299.
    const QList<DssEntry> entries = {video_entry(100, 199), video_entry(200, 299, true),
                                     video_entry(400, 499), video_entry(600, 699),
                                     video_entry(800, 899)};
    struct Case
    {
        Period asked;
        QList<Period> listed;
    };
    for (const Case &c : {Case{{300, 600}, {{400, 499}, {600, 699}}},
                          Case{{299, 399}, {{100, 299}}}, Case{{500, 599}, {}}, Case{{0, 99}, {}},
                          Case{{150, 150}, {{100, 299}}}, Case{{900, 2000}, {}}}) {
        QList<Period> listed;
        for (const TimeInterval &interval : collect(entries, c.asked))
            listed.append(interval.period);
        EXPECT_EQ(listed, c.listed) << c.asked.start << "-" << c.asked.end;
    }
}

TEST(TimeIntervals, WalkStopsAtTheFirstRunStartingAfterThePeriod)
{
    IntervalCollector collector({0, 150});
    EXPECT_TRUE(collector.add(video_entry(100, 199)));
    EXPECT_FALSE(collector.add(video_entry(300, 399)));
    // Once the walk has stopped, even an entry that lies inside the period is refused.
    EXPECT_FALSE(collector.add(video_entry(120, 130)));
    EXPECT_EQ(collector.finish(), (QList<TimeInterval>{{{100, 199}, 1, 4, 0}}));
}

TEST(TimeIntervals, InvalidEntriesAreSkippedAndEndTheRun)
{
    // Coding 7 is not valid. The entry after it is marked as continuing but starts an interval of
    // its own, because the skipped entry ended the run.
    DssEntry bad = video_entry(200, 299, true, 7);
    const QList<DssEntry> entries = {video_entry(100, 199), bad, video_entry(300, 399, true),
                                     audio_entry(400, 499, true, 9)};
    EXPECT_EQ(collect(entries, kAll),
              (QList<TimeInterval>{{{100, 199}, 1, 4, 0}, {{300, 399}, 1, 4, 0}}));
}

} // namespace
} // namespace vestra
