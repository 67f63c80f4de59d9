/*
 * Feeds recorded picture and sound times through ExportClock one after another and checks the
 * times they get in the exported file, which start at 0 and lose gaps longer than a second.
 */
#include "media/export/export_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace vestra {
namespace {

TEST(ExportClock, ClosesUpPausesOfMoreThanASecondAndOnlyThose)
{
    const struct
    {
        const char *what;
        std::vector<qint64> recorded;
        std::vector<qint64> file;
    } cases[] = {
        {"times run on from the first", {5'000, 5'100, 5'164}, {0, 100, 164}},
        {"a pause of a second stays", {0, 100, 1'100, 1'200}, {0, 100, 1'100, 1'200}},
        {"a longer pause is closed up to one step", {0, 100, 60'100, 60'200}, {0, 100, 200, 300}},
        {"sound stamped a little before the picture read ahead of it is no pause",
         {0, 100, 64, 200, 128},
         {0, 100, 64, 200, 128}},
        {"a pause counts from the latest time, not the last one read",
         {0, 900, 800, 1'850},
         {0, 900, 800, 1'850}},
        {"a step back of more than a second is closed up too",
         {10'000, 10'100, 2'000, 2'100},
         {0, 100, 200, 300}},
    };
    for (const auto &c : cases) {
        // The clock carries state from call to call, so each case needs its own. With a step of
        // 100, the times 0, 100, 60100 give 0, 100, 200: the long jump counts as one step.
        ExportClock clock(100);
        std::vector<qint64> file;
        for (const qint64 time_ms : c.recorded)
            file.push_back(clock.file_ms(time_ms));
        EXPECT_EQ(file, c.file) << c.what;
    }
}

} // namespace
} // namespace vestra
