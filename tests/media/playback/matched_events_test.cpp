#include "common/clock.h"
#include "media/playback/playback_ctrl.h"
#include "media/recdb/location_writer.h"
#include "tests/media/playback/test_clips.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra {
namespace {

class NoAudio : public AudioOutput
{
public:
    void play(const QByteArray &, int, int) override {}
    void stop() override {}
};

QDateTime utc(int minute, int second)
{
    return QDateTime(QDate(2024, 3, 7), QTime(10, minute, second), Qt::UTC);
}
std::uint32_t local_s(int minute, int second)
{
    return std::uint32_t(utc(minute, second).toSecsSinceEpoch() + local_standard_offset_s());
}
TimeParts local_parts(int minute, int second)
{
    return time_parts(local_s(minute, second));
}

// A location "Yard" recorded by the database writer from the simulator at 5
// pictures a second: 2 s quiet, 2 s with input 2 on, 2 s with motion in window
// 3, 2 s with inputs 1 and 4 on, and, in a recording of its own a minute later, 2 s
// quiet.
class MatchedEvents : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const auto stream = testing::record_simulator_stream({{utc(0, 0), 10},
                                                              {utc(0, 2), 10, 0b0010},
                                                              {utc(0, 4), 10, 0, 3},
                                                              {utc(0, 6), 10, 0b1001},
                                                              {utc(1, 0), 10}},
                                                             5);
        ASSERT_EQ(stream.error, QString());
        QString error;
        auto writer = LocationWriter::open(folder->path(), u"Yard"_qs, 0, &error);
        ASSERT_TRUE(writer) << qPrintable(error);
        for (const auto &[first, count] : {std::pair{0, 40}, std::pair{40, 10}}) {
            ASSERT_TRUE(writer->start(stream.header, &error)) << qPrintable(error);
            for (const QByteArray &packet : stream.packets.mid(first, count))
                ASSERT_TRUE(writer->add_packet(packet, &error)) << qPrintable(error);
            ASSERT_TRUE(writer->stop(&error)) << qPrintable(error);
        }
    }
    static void TearDownTestSuite() { delete folder; }
    void SetUp() override
    {
        ctrl.set_zone_offset_s(local_standard_offset_s());
        ASSERT_EQ(ctrl.SetDatabasePath(folder->path()), browse_result::ok);
        ASSERT_EQ(ctrl.SetLocation(u"Yard"_qs), browse_result::ok);
        ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
    }

    static QTemporaryDir *folder;
    FakeClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    ScopedClock use_clock{clock};
    PlaybackCtrl ctrl{std::make_unique<NoAudio>()};
};
QTemporaryDir *MatchedEvents::folder = nullptr;

TEST_F(MatchedEvents, InputChangesAndMotionTriggersFromThePacketHeaders)
{
    QList<EventRow> events;
    ASSERT_EQ(ctrl.GetMatchedEventList(events), browse_result::ok);
    ASSERT_EQ(events.size(), 4);
    const struct
    {
        int from, to, type, value;
    } expected[] = {{2, 3, eEventInput, 2},
                    {4, 5, eEventMotion, 3},
                    {6, 7, eEventInput, 1},
                    {6, 7, eEventInput, 4}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].interval.period,
                  (PeriodParts{local_parts(0, expected[i].from), local_parts(0, expected[i].to)}));
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].value, expected[i].value);
        EXPECT_EQ(events[i].interval.kind, kVideoOnly);
        EXPECT_NE(events[i].interval.video_flags, 0u);
    }

    // An event cut by the limited period keeps the part inside it.
    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(0, 3), local_parts(0, 4)}), browse_result::ok);
    ASSERT_EQ(ctrl.GetMatchedEventList(events), browse_result::ok);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].interval.period, (PeriodParts{local_parts(0, 3), local_parts(0, 3)}));
    EXPECT_EQ(events[1].interval.period, (PeriodParts{local_parts(0, 4), local_parts(0, 4)}));

    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(1, 0), local_parts(1, 1)}), browse_result::ok);
    EXPECT_EQ(ctrl.GetMatchedEventList(events), browse_result::nothing_recorded);
}

TEST_F(MatchedEvents, PlayMethodsTestedAndSetOnWhatIsRecordedInTheLimitedPeriod)
{
    QSignalSpy notified(&ctrl, &PlaybackCtrl::OnNotifyTime);
    EXPECT_EQ(ctrl.SetPlaybackMethod(0), playback_result::bad_value);
    EXPECT_EQ(ctrl.SetPlaybackMethod(4, true), playback_result::bad_value);

    // A quiet minute: nothing recorded, so no period and no event mode.
    const PeriodParts quiet{local_parts(0, 30), local_parts(0, 40)};
    ASSERT_EQ(ctrl.SetLimitedPeriod(quiet), browse_result::ok);
    EXPECT_EQ(ctrl.SetPlaybackMethod(eSelectedPeriod, true), playback_result::nothing_matched);
    EXPECT_EQ(ctrl.SetPlaybackMethod(eMatchedEvents, true), playback_result::nothing_matched);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(ctrl.SetPlaybackMethod(eSelectedPeriod), playback_result::nothing_matched);
    EXPECT_EQ(ctrl.playback_method(), eFullRange);
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified[0][0].toInt(), eNoMatchAtTimePeriod);
    EXPECT_EQ(notified[0][1].value<QList<int>>(),
              (QList<int>{2024, 3, 7, quiet.start[3], 0, 30, 2024, 3, 7, quiet.end[3], 0, 40}));

    // Recorded but without events: a period yes, event mode no.
    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(1, 0), local_parts(1, 1)}), browse_result::ok);
    EXPECT_EQ(ctrl.SetPlaybackMethod(eSelectedPeriod, true), playback_result::ok);
    EXPECT_EQ(ctrl.playback_method(), eFullRange);
    EXPECT_EQ(ctrl.SetPlaybackMethod(eMatchedEvents, true), playback_result::nothing_matched);
    EXPECT_EQ(ctrl.SetPlaybackMethod(eSelectedPeriod), playback_result::ok);
    EXPECT_EQ(ctrl.playback_method(), eSelectedPeriod);

    // Full range brings back the segment's whole period.
    EXPECT_EQ(ctrl.SetPlaybackMethod(eFullRange), playback_result::ok);
    PeriodParts period;
    ASSERT_EQ(ctrl.GetLimitedPeriod(period), browse_result::ok);
    EXPECT_EQ(period, (PeriodParts{local_parts(0, 0), local_parts(1, 1)}));
    EXPECT_EQ(ctrl.SetPlaybackMethod(eMatchedEvents), playback_result::ok);
    EXPECT_EQ(ctrl.playback_method(), eMatchedEvents);

    ctrl.CloseLocation();
    EXPECT_EQ(ctrl.SetPlaybackMethod(eFullRange, true), browse_result::nothing_chosen);
}

TEST_F(MatchedEvents, CurrentEventShowsTheStartOfTheEventOrInterval)
{
    ASSERT_EQ(ctrl.SetPlaybackMethod(eMatchedEvents), playback_result::ok);
    QList<EventRow> events;
    ASSERT_EQ(ctrl.GetMatchedEventList(events), browse_result::ok);
    ASSERT_EQ(ctrl.CurrentEvent(1), playback_result::ok);
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_s(0, 4));
    EXPECT_FALSE(ctrl.picture().isNull());
    EXPECT_EQ(ctrl.CurrentEvent(4), playback_result::bad_value);

    // Under the other methods positions count in the interval list.
    ASSERT_EQ(ctrl.SetPlaybackMethod(eFullRange), playback_result::ok);
    ASSERT_EQ(ctrl.CurrentEvent(1), playback_result::ok);
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_s(1, 0));
    EXPECT_EQ(ctrl.CurrentEvent(2), playback_result::bad_value);
}

} // namespace
} // namespace vestra
