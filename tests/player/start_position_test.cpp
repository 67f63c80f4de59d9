/*
 * Tests where playback begins when the player is opened at a given moment, and how the program
 * answers a bad command line. start_position reads the periods back from the list's item texts,
 * looks ten seconds before the moment and returns a row with a time, or nothing. The second test
 * starts the real program and needs no window.
 */
#include "player/record_texts.h"
#include "player/start_position.h"
#include "tests/support/tool_run.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Local seconds of 2008-05-01 at hh:mm:ss.
std::uint32_t at(int hour, int minute, int second)
{
    // Qt::UTC keeps the wall-clock digits as they are, whatever the zone of the machine.
    return std::uint32_t(
        QDateTime(QDate(2008, 5, 1), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch());
}

QString item(std::uint32_t start, std::uint32_t end)
{
    // Built with the player's own text function, so the items have the exact form that
    // start_position reads.
    return interval_item_text({{time_parts(start), time_parts(end)}, 1, 0, 1});
}

TEST(StartPosition, TenSecondsBeforeTheMomentOrTheFirstRecordingAfterThat)
{
    // The item that is no interval is passed over but keeps its row, so the last recording is row
    // 3 and not 2.
    const QStringList items = {item(at(9, 0, 0), at(9, 0, 30)), item(at(9, 1, 0), at(9, 1, 30)),
                               u"not an interval"_s, item(at(9, 2, 5), at(9, 2, 30))};
    struct Case
    {
        std::uint32_t moment;
        std::optional<StartPosition> expected;
    };
    // For 09:01:05 the lead-in is 09:00:55, which lies in a gap; the recording from 09:01:00
    // begins before the moment, so it is taken from its start. For 09:00:41 the next one begins
    // after the moment, so there is no result. A moment of 5 is less than the lead-in, and an
    // unsigned subtraction would wrap.
    const QList<Case> cases = {
        {at(9, 0, 20), StartPosition{0, at(9, 0, 10)}},
        {at(9, 0, 10), StartPosition{0, at(9, 0, 0)}},  // the lead-in at the first second
        {at(9, 0, 40), StartPosition{0, at(9, 0, 30)}}, // and at the last
        {at(9, 0, 41), std::nullopt},                   // nothing from 09:00:31 to 09:00:41
        {at(9, 1, 5), StartPosition{1, at(9, 1, 0)}},   // recording begins after the lead-in
        {at(9, 2, 5), StartPosition{3, at(9, 2, 5)}},   // at the moment itself
        {at(9, 2, 4), std::nullopt},
        {at(9, 5, 0), std::nullopt},
        {5, std::nullopt}, // before the clock's start: no lead-in to take
    };
    for (const Case &c : cases)
        EXPECT_EQ(start_position(items, c.moment), c.expected) << c.moment;
    EXPECT_EQ(start_position({}, at(9, 0, 20)), std::nullopt);
}

TEST(StartPosition, ACommandLineMomentThatIsNoTimeExitsWithTwoAndOneLine)
{
    // In turn: a month 13, a time without seconds, a moment without a file, and two files.
    for (const QStringList &args : {QStringList{u"door.zel"_s, u"--at"_s, u"2008-13-01 09:00:00"_s},
                                    QStringList{u"--at"_s, u"2008-05-01 9:00"_s, u"door.zel"_s},
                                    QStringList{u"--at"_s, u"2008-05-01 09:00:00"_s},
                                    QStringList{u"one.zel"_s, u"two.zel"_s}}) {
        // The empty literals around the macro join with it into one UTF-16 string literal.
        const testing::ToolRun run = testing::run_tool(u"" ZELEVENTPLAYER_PATH ""_s, args);
        EXPECT_EQ(run.exit_code, 2) << args.join(u' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        EXPECT_TRUE(run.err.startsWith("zeleventplayer: ")) << run.err.constData();
    }
}

} // namespace
} // namespace vestra
