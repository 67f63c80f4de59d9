/*
 * Checks the messages for a chosen period and the table of playback speeds. A period is compared
 * with the segment's limits and with its own order; the first check that fails gives the text, and
 * no text means that it is accepted. The language of the lower-limit message depends on whether an
 * interval was picked or the dialog was used.
 */
#include "player/period_checks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// The outer limits for all cases. Both belong to the segment, so choosing exactly this period is
// accepted.
const PeriodParts kSegment{{2024, 3, 7, 9, 0, 0}, {2024, 3, 8, 18, 30, 0}};

TEST(PeriodChecks, FirstFailingCheckGivesItsMessage)
{
    const QString start_x = u"2024/03/07 09:00:00"_s;
    const struct
    {
        PeriodParts chosen;
        PeriodCheckBy by;
        std::optional<QString> message;
    } cases[] = {
        {{{2024, 3, 7, 8, 59, 59}, {2024, 3, 7, 10, 0, 0}},
         PeriodCheckBy::interval_pick,
         u"起始時間不可以小於"_s + start_x},
        {{{2024, 3, 6, 23, 0, 0}, {2024, 3, 7, 10, 0, 0}},
         PeriodCheckBy::dialog,
         u"The starting time could not be less than "_s + start_x},
        {{{2024, 3, 7, 10, 0, 0}, {2024, 3, 8, 18, 30, 1}},
         PeriodCheckBy::dialog,
         u"The ending time could not be greater than 2024/03/08 18:30:00"_s},
        // An end one second before the start is refused; an equal one is taken.
        {{{2024, 3, 7, 10, 0, 0}, {2024, 3, 7, 9, 59, 59}},
         PeriodCheckBy::dialog,
         u"起始時間 小於 終止時間，請輸入有效時間"_s},
        {{{2024, 3, 7, 10, 0, 0}, {2024, 3, 7, 10, 0, 0}}, PeriodCheckBy::dialog, std::nullopt},
        {kSegment, PeriodCheckBy::interval_pick, std::nullopt},
        // A later date with an earlier time of day is still later.
        {{{2024, 3, 7, 23, 0, 0}, {2024, 3, 8, 1, 0, 0}}, PeriodCheckBy::dialog, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(period_check_message(c.chosen, kSegment, c.by), c.message);
}

TEST(SpeedList, ItemsAndTheSpeedsTheyHand)
{
    const QStringList items = speed_items();
    // Positions 0 to 15 run from 16X down to 1X, 16 to 30 from 1/2 to 1/16, and the last is the
    // free run.
    ASSERT_EQ(items.size(), 32);
    EXPECT_EQ(items[0], u"16X"_s);
    EXPECT_EQ(items[normal_speed_position], u"1X"_s);
    EXPECT_EQ(items[16], u"1/2"_s);
    EXPECT_EQ(items[30], u"1/16"_s);
    EXPECT_EQ(items[31], u"Free GO!"_s);
    EXPECT_EQ(speed_value(0), 16);
    EXPECT_EQ(speed_value(normal_speed_position), 1);
    // A negative value is a divisor: -2 means half speed and -16 a sixteenth. The free run is 0.
    EXPECT_EQ(speed_value(16), -2);
    EXPECT_EQ(speed_value(30), -16);
    EXPECT_EQ(speed_value(31), 0);
}

} // namespace
} // namespace vestra
