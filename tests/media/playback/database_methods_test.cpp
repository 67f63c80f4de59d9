/*
 * Exercises the playback control's methods on the recorded yard database: the event list, the
 * playback methods, moving to an event, the compressor choice and the conversion to AVI. Much of
 * it hangs on the limited period, which is shared state: it cuts the event list, decides whether a
 * playback method is accepted and sets what is converted. Results come back as return codes, with
 * further detail through signals that the tests spy on.
 */
#include "tests/media/playback/yard_database.h"
#include "tests/support/tool_run.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::local_parts;
using testing::local_s;
using testing::YardDatabase;

TEST_F(YardDatabase, InputChangesAndMotionTriggersFromThePacketHeaders)
{
    QList<EventRow> events;
    ASSERT_EQ(ctrl.GetMatchedEventList(events), browse_result::ok);
    ASSERT_EQ(events.size(), 4);
    // The times are seconds of minute 0. Two inputs that change over the same seconds, 6 to 7,
    // stay two rows that differ by value.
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
    // Both ends of a period count as inside. With 3 to 4 as the limit, the event 2 to 3 shrinks to
    // 3 to 3 and the event 4 to 5 to 4 to 4, while the two at 6 to 7 drop out.
    EXPECT_EQ(events[0].interval.period, (PeriodParts{local_parts(0, 3), local_parts(0, 3)}));
    EXPECT_EQ(events[1].interval.period, (PeriodParts{local_parts(0, 4), local_parts(0, 4)}));

    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(1, 0), local_parts(1, 1)}), browse_result::ok);
    // Minute 1 is recorded but has no events, and that too is answered with nothing_recorded.
    EXPECT_EQ(ctrl.GetMatchedEventList(events), browse_result::nothing_recorded);
}

TEST_F(YardDatabase, PlayMethodsTestedAndSetOnWhatIsRecordedInTheLimitedPeriod)
{
    QSignalSpy notified(&ctrl, &PlaybackCtrl::OnNotifyTime);
    EXPECT_EQ(ctrl.SetPlaybackMethod(0), playback_result::bad_value);
    EXPECT_EQ(ctrl.SetPlaybackMethod(4, true), playback_result::bad_value);

    // A quiet minute: nothing recorded, so no period and no event mode.
    const PeriodParts quiet{local_parts(0, 30), local_parts(0, 40)};
    ASSERT_EQ(ctrl.SetLimitedPeriod(quiet), browse_result::ok);
    // The second argument true only tests: the answer is the same as when setting, but no signal
    // goes out and the method stays as it was.
    EXPECT_EQ(ctrl.SetPlaybackMethod(eSelectedPeriod, true), playback_result::nothing_matched);
    EXPECT_EQ(ctrl.SetPlaybackMethod(eMatchedEvents, true), playback_result::nothing_matched);
    EXPECT_EQ(notified.count(), 0);
    // The same request made in earnest fails too, yet now it sends one notification, and full
    // range is the method in force afterwards.
    EXPECT_EQ(ctrl.SetPlaybackMethod(eSelectedPeriod), playback_result::nothing_matched);
    EXPECT_EQ(ctrl.playback_method(), eFullRange);
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified[0][0].toInt(), eNoMatchAtTimePeriod);
    // The limited period goes out as one flat list, start then end, each as year, month, day,
    // hour, minute, second. The hour is taken from quiet because it depends on the local zone.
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
    // The limit was minute 1 alone; setting full range widened it to the whole segment again. That
    // is also why the event mode refused above is accepted next.
    EXPECT_EQ(period, (PeriodParts{local_parts(0, 0), local_parts(1, 1)}));
    EXPECT_EQ(ctrl.SetPlaybackMethod(eMatchedEvents), playback_result::ok);
    EXPECT_EQ(ctrl.playback_method(), eMatchedEvents);

    ctrl.CloseLocation();
    // With no location chosen even a mere test of full range is refused, and the code comes from
    // browse_result, so callers must expect both sets of codes.
    EXPECT_EQ(ctrl.SetPlaybackMethod(eFullRange, true), browse_result::nothing_chosen);
}

TEST_F(YardDatabase, CurrentEventShowsTheStartOfTheEventOrInterval)
{
    ASSERT_EQ(ctrl.SetPlaybackMethod(eMatchedEvents), playback_result::ok);
    QList<EventRow> events;
    ASSERT_EQ(ctrl.GetMatchedEventList(events), browse_result::ok);
    ASSERT_EQ(ctrl.CurrentEvent(1), playback_result::ok);
    // Positions count from 0: position 1 is the second event, which starts at second 4. With four
    // events, 4 is the first position out of range.
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_s(0, 4));
    EXPECT_FALSE(ctrl.picture().isNull());
    EXPECT_EQ(ctrl.CurrentEvent(4), playback_result::bad_value);

    // Under the other methods positions count in the interval list.
    ASSERT_EQ(ctrl.SetPlaybackMethod(eFullRange), playback_result::ok);
    ASSERT_EQ(ctrl.CurrentEvent(1), playback_result::ok);
    // The same position 1 now means the second recorded interval, which starts at minute 1. There
    // are two intervals, so 2 is refused.
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_s(1, 0));
    EXPECT_EQ(ctrl.CurrentEvent(2), playback_result::bad_value);
}

// Frames ffprobe counts in the file's video stream; -1 when it cannot read it.
int probed_frames(const QString &path)
{
    // ffprobe reads the whole stream to count its frames and prints the bare number. Output that
    // is not a number, such as none at all, makes toInt fail and gives -1 instead of a false 0.
    const auto run =
        testing::run_tool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-count_frames"_s,
                                         u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                                         u"stream=nb_read_frames"_s, u"-of"_s, u"csv=p=0"_s, path});
    bool ok = false;
    const int frames = run.out.trimmed().toInt(&ok);
    return run.exit_code == 0 && ok ? frames : -1;
}

TEST_F(YardDatabase, CompressorChoiceKeptInTheSettingsUnderTheSubKey)
{
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    ctrl.AVIRegSubKey(u"Software\\Test\\AVI"_s);
    // Before a chooser is set there is nobody to ask, so the call fails and no choice is stored.
    EXPECT_EQ(ctrl.ChooseAVIVideoCompressor(u"Pick"_s), playback_result::bad_value);
    EXPECT_EQ(ctrl.avi_video_compressor(), QString());

    QStringList offered;
    int current = -1;
    std::optional<int> answer = 1;
    // The captures are by reference: changing answer below changes the reply to the next question,
    // while offered and current hold what the last question passed in.
    ctrl.set_chooser([&](const QString &title, const QStringList &choices, int now) {
        EXPECT_EQ(title, u"Pick"_s);
        offered = choices;
        current = now;
        return answer;
    });
    ASSERT_EQ(ctrl.ChooseAVIVideoCompressor(u"Pick"_s), playback_result::ok);
    ASSERT_GE(offered.size(), 2) << "no AVI encoder offered";
    EXPECT_EQ(current, 0); // as recorded
    // A choice reads "name - description", and the part before the first space is what gets
    // stored: "pcm_s16le - PCM signed 16-bit little-endian" would give "pcm_s16le". Row 0 means as
    // recorded, so row 1 is the first encoder.
    const QString chosen = offered[1].section(u' ', 0, 0);
    EXPECT_EQ(ctrl.avi_video_compressor(), chosen);
    // The backslashes of the sub key become group separators in the settings.
    EXPECT_EQ(QSettings().value(u"Software/Test/AVI/VideoCompressor"_s).toString(), chosen);

    answer = std::nullopt; // cancelled: the choice stays
    ASSERT_EQ(ctrl.ChooseAVIVideoCompressor(u"Pick"_s), playback_result::ok);
    // The stored name is found again in the list, so the question opens on row 1.
    EXPECT_EQ(current, 1);
    EXPECT_EQ(ctrl.avi_video_compressor(), chosen);

    // The sound's choice is kept beside it, from the audio encoders.
    answer = 2;
    ASSERT_EQ(ctrl.ChooseAVIAudioCompressor(u"Pick"_s), playback_result::ok);
    ASSERT_GE(offered.size(), 3) << "no AVI audio encoders offered";
    // Still 0 although a video encoder is chosen: the two choices do not affect each other.
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(offered.contains(u"pcm_s16le - PCM signed 16-bit little-endian"_s));
    const QString sound = offered[2].section(u' ', 0, 0);
    EXPECT_EQ(ctrl.avi_audio_compressor(), sound);
    EXPECT_EQ(QSettings().value(u"Software/Test/AVI/AudioCompressor"_s).toString(), sound);
    EXPECT_EQ(ctrl.avi_video_compressor(), chosen);
    QSettings().remove(u"Software"_s);
}

TEST_F(YardDatabase, ConvertsTheLimitedPeriodToAviAndStops)
{
    QTemporaryDir out;
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    QSignalSpy notified(&ctrl, &PlaybackCtrl::OnAVINotify);
    QList<QList<int>> asked;
    QString name = out.filePath(u"a.avi"_s);
    // The control asks for the file name by signal, and the handler must answer with AVIFileName
    // before StartAVIConversion goes on. As name is captured by reference, assigning it below
    // picks the file of the next conversion.
    QObject::connect(&ctrl, &PlaybackCtrl::OnRequestAVIFileName, &ctrl,
                     [&](const QList<int> &start, const QList<int> &end) {
                         asked = {start, end};
                         ctrl.AVIFileName(name);
                     });
    const PeriodParts period{local_parts(0, 0), local_parts(0, 5)};
    ASSERT_EQ(ctrl.SetLimitedPeriod(period), browse_result::ok);

    ASSERT_EQ(ctrl.StartAVIConversion(), playback_result::ok);
    EXPECT_EQ(asked, (QList<QList<int>>{QList<int>(period.start.begin(), period.start.end()),
                                        QList<int>(period.end.begin(), period.end.end())}));
    EXPECT_EQ(ctrl.StartAVIConversion(), playback_result::converting);
    // The test drives the conversion by hand, tick by tick; the limit of 100 keeps a conversion
    // that never ends from hanging it.
    for (int i = 0; i < 100 && ctrl.converting(); ++i)
        ctrl.avi_tick();
    ASSERT_FALSE(ctrl.converting());
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified[0][0].toInt(), eConversionStopped);
    EXPECT_EQ(notified[0][1].toLongLong(), 0);
    // The size is reported in KiB, rounded up: 1024 bytes give 1, and 1025 give (1025 + 1023) /
    // 1024 = 2.
    EXPECT_EQ(notified[0][2].toLongLong(), (QFileInfo(name).size() + 1023) / 1024);
    // Second 5 is played to its end, so 0 to 5 covers six seconds.
    EXPECT_EQ(probed_frames(name), 30); // 6 s at 5 pictures a second

    // Stopped after one tick: a playable file of what was written, reported as interrupted.
    name = out.filePath(u"b.avi"_s);
    ASSERT_EQ(ctrl.StartAVIConversion(), playback_result::ok);
    ctrl.avi_tick();
    EXPECT_EQ(ctrl.StopAVIConversion(), playback_result::ok);
    ASSERT_EQ(notified.count(), 2);
    EXPECT_EQ(notified[1][0].toInt(), eConversionStopped);
    // The second value tells the two endings apart: 0 after a conversion that ran to its end, 1
    // after one that was stopped.
    EXPECT_EQ(notified[1][1].toLongLong(), 1);
    EXPECT_EQ(probed_frames(name), PlaybackCtrl::avi_frames_per_tick);
    EXPECT_EQ(ctrl.StopAVIConversion(), playback_result::wrong_state);

    name.clear();
    // An empty name counts as no file given, while a name in a folder that does not exist fails on
    // opening and leaves a text for the user.
    EXPECT_EQ(ctrl.StartAVIConversion(), playback_result::no_avi_file);
    name = out.filePath(u"none/c.avi"_s);
    EXPECT_EQ(ctrl.StartAVIConversion(), playback_result::avi_failed);
    EXPECT_FALSE(ctrl.status_text().isEmpty());
    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(0, 30), local_parts(0, 40)}), browse_result::ok);
    name = out.filePath(u"d.avi"_s);
    EXPECT_EQ(ctrl.StartAVIConversion(), playback_result::avi_failed);
    // A period with nothing recorded fails as well, and must not leave an empty file behind.
    EXPECT_FALSE(QFileInfo::exists(name));
}

} // namespace
} // namespace vestra
