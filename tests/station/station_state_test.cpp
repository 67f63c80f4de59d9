/*
 * Checks with worked numbers how door panels are laid out and how a station keeps its per-door
 * records. The layout maps a main width and a list of panel widths, all in twips, to one position
 * per panel, and needs no state object. The station state resizes its per-door lists together and
 * turns each fed message into a stored text, a signal and a line of the event list.
 */
#include "station/station_state.h"
#include "station/tiling.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(Tiling, NineteenThousandTwipsHoldsFourPanelsPerRow)
{
    // With 3146 twips reserved, 19000 leaves 15854: four panels take 12840, and a fifth would need
    // 16050.
    const std::vector<QPoint> places = tile_positions(19000, std::vector<int>(16, kPanelWidth));
    ASSERT_EQ(places.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        // Panel 5, for example, is in column 1 of row 1, at (3210, 3975).
        EXPECT_EQ(places[i], QPoint((i % 4) * 3210, (i / 4) * 3975)) << "panel " << i;
    }
}

TEST(Tiling, RowBreaksFollowTheReservedEdge)
{
    struct Case
    {
        int main_width;
        std::vector<int> widths;
        std::vector<QPoint> expected;
    };
    // In the mixed-width case 5500 + 3 * 3210 = 15130 still fits in 15854, so just the last panel
    // wraps.
    const Case cases[] = {
        // Exactly enough room for a second panel: 9566 - 3146 - 3210 = 3210.
        {9566, {3210, 3210, 3210}, {{0, 0}, {3210, 0}, {0, 3975}}},
        {9565, {3210, 3210}, {{0, 0}, {0, 3975}}},
        // A panel of another width (popped up, enlarged) takes its own room.
        {19000,
         {5500, 3210, 3210, 3210, 3210},
         {{0, 0}, {5500, 0}, {8710, 0}, {11920, 0}, {0, 3975}}},
        // Too narrow for any panel: each gets its own row, the first row used.
        {4000, {3210, 3210}, {{0, 0}, {0, 3975}}},
        {19000, {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tile_positions(c.main_width, c.widths), c.expected) << c.main_width;
}

TEST(StationState, ResizeKeepsEntriesAndStartsNewOnesEmpty)
{
    StationState state;
    state.resize_doors(2);
    state.door_info[1] = QStringLiteral("old door");
    state.door_state[1] = StationState::kOpen;
    state.resize_doors(3);
    EXPECT_EQ(state.door_info, QStringList({{}, QStringLiteral("old door"), {}}));
    // The 2 is kOpen, kept at its own index; doors the resize did not touch stay 0.
    EXPECT_EQ(state.door_state, QList<int>({0, 2, 0}));
    state.resize_doors(1);
    EXPECT_EQ(state.door_count(), 1);
    EXPECT_EQ(state.remote_cmd.size(), 1);
    EXPECT_EQ(state.alarm_flag.size(), 1);
}

TEST(StationState, FeedMessagePrefixesTheLocationAndJoinsTheEventList)
{
    StationState state;
    state.resize_doors(2);
    QStringList fed;
    // A connection to a plain lambda runs directly inside feed_message, so fed is complete once
    // the calls return.
    QObject::connect(&state, &StationState::message_fed, [&](int door, const QString &text) {
        fed.append(QString::number(door) + u' ' + text);
    });
    // Door 1 speaks before door 0, which shows that the event list follows arrival and not door
    // number.
    state.feed_message(1, QStringLiteral("大門"), QStringLiteral("08:00:00 卡機停用"));
    state.feed_message(0, QStringLiteral("後門"), QStringLiteral("08:00:01 卡機停用"));
    EXPECT_EQ(state.door_message[1], u"大門/08:00:00 卡機停用");
    EXPECT_EQ(state.door_message[0], u"後門/08:00:01 卡機停用");
    EXPECT_EQ(fed, QStringList({u"1 大門/08:00:00 卡機停用"_s, u"0 後門/08:00:01 卡機停用"_s}));
    EXPECT_EQ(state.event_list(), u"\r\n1:大門/08:00:00 卡機停用\r\n0:後門/08:00:01 卡機停用");
}

TEST(EventList, KeepsTheNewestSixteenLines)
{
    QString list;
    for (int i = 0; i < 20; ++i)
        list = append_event_line(list, i % 16, QStringLiteral("m") + QString::number(i));
    const QStringList lines = list.split(QStringLiteral("\r\n"));
    // Twenty appended lines leave m4 to m19; the door of the last is 19 % 16 = 3.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(), u"4:m4");
    EXPECT_EQ(lines.last(), u"3:m19");
    // The break comes before a line, so even the first entry of an empty list starts with one.
    EXPECT_EQ(append_event_line({}, 0, QStringLiteral("x")), u"\r\n0:x");
}

} // namespace
} // namespace vestra
