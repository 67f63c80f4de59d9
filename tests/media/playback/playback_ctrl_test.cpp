/*
 * Drives the playback control with a fake clock and clips made in a temporary folder, then checks
 * positions, pictures, status signals and sound. Time moves only when a test advances the clock,
 * and playback follows at the next tick, so playing times can be stated to within one step. A
 * typical test opens a clip with PlayFileName, starts Playback, advances and ticks, and reads the
 * position and the stamp of the picture. Seeks and single steps show their picture without a tick.
 */
#include "common/clock.h"
#include "media/playback/playback_ctrl.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/media/playback/test_clips.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Sound handed to the output, for checking when the control plays it.
class RecordedAudio : public AudioOutput
{
public:
    // The control takes ownership of the output, so the count is kept in an integer of the test,
    // which must outlive the control.
    explicit RecordedAudio(qint64 *bytes)
        : bytes_(bytes)
    {}
    void play(const QByteArray &pcm, int, int) override { *bytes_ += pcm.size(); }
    void stop() override {}

private:
    qint64 *bytes_;
};

constexpr quint32 ramp_start_s = 1700000000;

// Members are destroyed in reverse order, so the clock and audio_bytes, declared before ctrl,
// outlast the control that uses them.
class PlaybackCtrlTest : public ::testing::Test
{
protected:
    // With no zone offset the times reported equal the stamps in the clips, whatever the machine's
    // zone.
    void SetUp() override { ctrl.set_zone_offset_s(0); }

    QString path(const QString &name) const { return dir.filePath(name); }
    // Ticks the control every step_ms of the fake clock until playback ends;
    // returns the clock time it took.
    qint64 play_to_end(int step_ms, qint64 limit_ms = 120000)
    {
        qint64 elapsed = 0;
        // The limit ends the loop for a clip that repeats or stalls.
        while (ctrl.playing() && elapsed < limit_ms) {
            clock.advance_ms(step_ms);
            elapsed += step_ms;
            ctrl.tick();
        }
        return elapsed;
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    ScopedClock use_clock{clock};
    qint64 audio_bytes = 0;
    PlaybackCtrl ctrl{std::make_unique<RecordedAudio>(&audio_bytes)};
};

TEST_F(PlaybackCtrlTest, ShowsEveryPictureOnceInStampOrder)
{
    const QString clip = path(u"ramp.hgd"_s);
    ASSERT_EQ(testing::ffmpeg_grey_ramp_clip(clip, 20, 10, ramp_start_s), QString());
    ASSERT_EQ(ctrl.PlayFileName(clip), playback_result::ok);
    // Created after the clip is open, so it holds only the start and the stop of playback.
    QSignalSpy status(&ctrl, &PlaybackCtrl::OnPlaybackStatus);

    std::vector<std::pair<qint64, int>> shown; // time, grey level at the centre
    QObject::connect(&ctrl, &PlaybackCtrl::picture_changed, [&] {
        if (!ctrl.picture().isNull())
            shown.emplace_back(ctrl.picture_time_ms(),
                               qGray(ctrl.picture().pixel(ctrl.picture().rect().center())));
    });
    ASSERT_EQ(ctrl.Playback(), playback_result::ok);
    // The last picture is due after 1900 ms; in steps of 30 the first tick at or past that comes
    // at 1920.
    const qint64 took = play_to_end(30);

    // Each frame is a step brighter than the one before: the order is the clip's.
    ASSERT_EQ(shown.size(), 20u);
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(shown[n].first, qint64(ramp_start_s) * 1000 + n * 100) << n;
        if (n > 0) {
            EXPECT_GT(shown[n].second, shown[n - 1].second + 8) << n;
        }
    }
    EXPECT_GE(took, 1900);
    EXPECT_LE(took, 1930);
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status[0][0].toInt(), eStartPlay);
    EXPECT_EQ(status[1][0].toInt(), eStopPlay);
    EXPECT_EQ(ctrl.CurrentTimeSec(), ramp_start_s + 1);
}

TEST_F(PlaybackCtrlTest, SpeedDividesThePlayingTime)
{
    // 100 pictures, 5 a second: the last is stamped 19.8 s after the first.
    const QString clip = path(u"door.hgd"_s);
    ASSERT_EQ(testing::record_simulator_clip(clip, 100, 5), QString());
    ASSERT_EQ(ctrl.PlayFileName(clip), playback_result::ok);
    EXPECT_EQ(ctrl.end_ms() - ctrl.start_ms(), 19800);
    // A negative speed slows play by that factor, so -2 takes 39 600 ms. Playback after an end
    // starts over from the first picture, so the clip is opened only once.
    for (const int speed : {1, 2, 4, 8, 16, -2}) {
        ASSERT_EQ(ctrl.PlaybackSpeed(speed), playback_result::ok);
        const qint64 before = ctrl.pictures_shown();
        ASSERT_EQ(ctrl.Playback(), playback_result::ok);
        const qint64 took = play_to_end(10);
        // The end is noticed at a tick, so the time may be up to one 10 ms step late: 19800 / 16
        // is 1237, and play ends at 1240.
        EXPECT_NEAR(took, speed > 0 ? 19800 / speed : 19800 * -speed, 10) << speed;
        // Fast play may skip showing pictures that were due together, never more than needed.
        EXPECT_GE(ctrl.pictures_shown() - before, std::min<qint64>(100, took / 10)) << speed;
    }
    for (int speed = -20; speed <= 20; ++speed) {
        // Zero is accepted and -1 is not. The loop ends on the refused 17 to 20, which must leave
        // the speed at 16.
        const bool taken = (speed >= 0 && speed <= 16) || (speed <= -2 && speed >= -16);
        EXPECT_EQ(ctrl.PlaybackSpeed(speed),
                  taken ? playback_result::ok : playback_result::bad_value)
            << speed;
    }
    EXPECT_EQ(ctrl.playback_speed(), 16);

    // As fast as decoding goes: one picture a tick, whatever the clock says.
    ctrl.PlaybackSpeed(eFreeGo);
    const qint64 before = ctrl.pictures_shown();
    ctrl.Playback();
    int ticks = 0;
    // The clock stands still here: 100 ticks show the pictures and one more finds that none is
    // left.
    while (ctrl.playing() && ticks < 1000) {
        ctrl.tick();
        ++ticks;
    }
    EXPECT_EQ(ctrl.pictures_shown() - before, 100);
    EXPECT_EQ(ticks, 101);
}

TEST_F(PlaybackCtrlTest, PauseHoldsThePositionAndResumeGoesOnFromIt)
{
    const QString clip = path(u"door.hgd"_s);
    ASSERT_EQ(testing::record_simulator_clip(clip, 25, 5), QString());
    ctrl.PlayFileName(clip);
    EXPECT_EQ(ctrl.Pause(), playback_result::wrong_state);
    ctrl.Playback();
    clock.advance_ms(1000);
    ctrl.tick();
    ASSERT_EQ(ctrl.Pause(), playback_result::ok);
    EXPECT_EQ(ctrl.Pause(), playback_result::wrong_state);
    const qint64 held = ctrl.position_ms();
    const qint64 shown = ctrl.pictures_shown();
    EXPECT_EQ(held - ctrl.start_ms(), 1000);

    clock.advance_ms(5000);
    ctrl.tick();
    // A new speed set while paused must not move the position; it counts from Resume on.
    ctrl.PlaybackSpeed(2);
    EXPECT_EQ(ctrl.position_ms(), held);
    EXPECT_EQ(ctrl.pictures_shown(), shown);
    EXPECT_TRUE(ctrl.playing());

    ASSERT_EQ(ctrl.Resume(), playback_result::ok);
    EXPECT_EQ(ctrl.Resume(), playback_result::wrong_state);
    // 200 ms at speed 2 is 400 ms of clip; the 5 s spent paused are not made up.
    clock.advance_ms(200);
    ctrl.tick();
    EXPECT_EQ(ctrl.position_ms(), held + 400);
    EXPECT_EQ(ctrl.picture_time_ms(), held + 400);
}

TEST_F(PlaybackCtrlTest, NextFrameStepsOnePictureAtATimeUntilTheEnd)
{
    const QString clip = path(u"ramp.hgd"_s);
    ASSERT_EQ(testing::ffmpeg_grey_ramp_clip(clip, 5, 10, ramp_start_s), QString());
    ctrl.PlayFileName(clip);
    ctrl.Playback();
    // A tick with no time gone by shows the first picture, which is due at once.
    ctrl.tick();
    EXPECT_EQ(ctrl.NextFrame(), playback_result::wrong_state);
    ctrl.Pause();
    const qint64 start = qint64(ramp_start_s) * 1000;
    ASSERT_EQ(ctrl.picture_time_ms(), start);
    for (int n = 1; n < 5; ++n) {
        clock.advance_ms(3000); // the clock has no say while paused
        ASSERT_EQ(ctrl.NextFrame(), playback_result::ok);
        EXPECT_EQ(ctrl.picture_time_ms(), start + n * 100);
        EXPECT_EQ(ctrl.position_ms(), start + n * 100);
    }
    // The fifth picture, at 400 ms, is the last, and a refused step leaves it shown.
    EXPECT_EQ(ctrl.NextFrame(), playback_result::no_next_frame);
    EXPECT_EQ(ctrl.picture_time_ms(), start + 400);
}

TEST_F(PlaybackCtrlTest, SnapshotWritesTheShownPictureAsJpegAtItsOwnSize)
{
    const QString clip = path(u"door.hgd"_s);
    ASSERT_EQ(testing::record_simulator_clip(clip, 5, 5, QSize(176, 144)), QString());
    // The view is half the clip's size, so a snapshot taken from the scaled picture would be 88 by
    // 72 and fail the size check.
    ctrl.set_view_size(QSize(88, 72));
    ctrl.PlayFileName(clip);
    const QString snapshot = path(u"0.jpg"_s);
    // Opening a clip shows nothing yet, so there is no picture to save until the seek.
    EXPECT_EQ(ctrl.SaveSnapshot(ePicFmtJpeg, snapshot), playback_result::no_picture);
    ctrl.seek_to_ms(ctrl.start_ms() + 400);

    ASSERT_EQ(ctrl.SaveSnapshot(ePicFmtJpeg, snapshot), playback_result::ok);
    EXPECT_TRUE(testing::read_bytes(snapshot).startsWith("\xFF\xD8\xFF"));
    const QImage saved(snapshot);
    ASSERT_EQ(saved.size(), QSize(176, 144));
    // The shown picture is enlarged so that the same points can be compared; scaling and JPEG loss
    // shift the grey levels, hence a tolerance of 40.
    const QImage shown = ctrl.picture().scaled(saved.size());
    for (const QPoint at : {QPoint(20, 20), QPoint(88, 72), QPoint(150, 120)}) {
        EXPECT_NEAR(qGray(saved.pixel(at)), qGray(shown.pixel(at)), 40) << at.x();
    }
    EXPECT_EQ(ctrl.SaveSnapshot(2, path(u"1.bmp"_s)), playback_result::bad_value);
    EXPECT_EQ(ctrl.SaveSnapshot(ePicFmtJpeg, path(u"missing/1.jpg"_s)),
              playback_result::write_failed);
}

TEST_F(PlaybackCtrlTest, ChangingSpeedWhilePlayingKeepsThePosition)
{
    const QString clip = path(u"door.hgd"_s);
    ASSERT_EQ(testing::record_simulator_clip(clip, 100, 5), QString());
    ctrl.PlayFileName(clip);
    ctrl.Playback();
    clock.advance_ms(4000);
    ctrl.tick();
    const qint64 at_four = ctrl.position_ms();
    EXPECT_EQ(at_four - ctrl.start_ms(), 4000);
    // The new speed applies from here only: 1000 ms at speed 4 adds 4000, then 1000 ms at -2 adds
    // 500, 4500 in all. Applied to all the time since the start, speed 4 would give 20 000 instead
    // of 8000.
    ctrl.PlaybackSpeed(4);
    clock.advance_ms(1000);
    ctrl.tick();
    EXPECT_EQ(ctrl.position_ms() - at_four, 4000);
    ctrl.PlaybackSpeed(-2);
    clock.advance_ms(1000);
    ctrl.tick();
    EXPECT_EQ(ctrl.position_ms() - at_four, 4500);
}

TEST_F(PlaybackCtrlTest, SeekShowsThePictureDecodedFromTheKeyFrameBefore)
{
    // Key frames once a second; 2.6 s lies three pictures after one.
    const QString clip = path(u"door.hgd"_s);
    ASSERT_EQ(testing::record_simulator_clip(clip, 25, 5), QString());
    ctrl.PlayFileName(clip);
    const qint64 target = ctrl.start_ms() + 2600;

    // Reference: play from the start up to that picture.
    ctrl.Playback();
    clock.advance_ms(2600);
    ctrl.tick();
    ASSERT_EQ(ctrl.picture_time_ms(), target);
    const QImage played = ctrl.picture();
    ctrl.StopPlayback();

    // An empty name closes the clip. Opening it anew drops the picture and position left from
    // playing, so the seek starts from nothing.
    ctrl.PlayFileName(u""_s);
    ctrl.PlayFileName(clip);
    // This time lies between the pictures at 2.6 s and 2.8 s: the earlier one is shown, while
    // CurrentTimeSec follows the sought time.
    ASSERT_EQ(ctrl.seek_to_ms(target + 100), playback_result::ok);
    EXPECT_EQ(ctrl.picture_time_ms(), target);
    EXPECT_EQ(ctrl.picture(), played);
    EXPECT_EQ(ctrl.CurrentTimeSec(), (target + 100) / 1000);

    // Playing on after a seek goes on from the sought time.
    ctrl.Playback();
    // A seek during play sets a new starting point for the clock, so 200 ms later the picture is
    // 200 ms past the target.
    ctrl.seek_to_ms(target);
    clock.advance_ms(200);
    ctrl.tick();
    EXPECT_EQ(ctrl.picture_time_ms(), target + 200);
    EXPECT_EQ(ctrl.seek_to_ms(0), playback_result::ok); // clamped to the start
    EXPECT_EQ(ctrl.position_ms(), ctrl.start_ms());
}

TEST_F(PlaybackCtrlTest, PicturesAreScaledIntoTheViewKeepingTheirAspect)
{
    const QString clip = path(u"door.hgd"_s);
    ASSERT_EQ(testing::record_simulator_clip(clip, 5, 5, QSize(176, 144)), QString());
    struct Case
    {
        QSize view;
        QSize picture;
    };
    // An empty view keeps the clip's size. In 400 by 100 the height is the limit: 176 * 100 / 144
    // is 122. In 88 by 400 it is the width: 144 * 88 / 176 is 72. The last view enlarges the
    // picture.
    for (const Case c : {Case{{}, {176, 144}}, Case{{400, 100}, {122, 100}},
                         Case{{88, 400}, {88, 72}}, Case{{352, 288}, {352, 288}}}) {
        ctrl.set_view_size(c.view);
        ctrl.PlayFileName(clip);
        ctrl.seek_to_ms(ctrl.start_ms());
        EXPECT_EQ(ctrl.picture().size(), c.picture) << c.view.width() << "x" << c.view.height();
    }
    ctrl.set_view_size(QSize(88, 72));
    EXPECT_EQ(ctrl.picture().size(), QSize(88, 72)); // the shown picture follows at once
}

TEST_F(PlaybackCtrlTest, EndOfClipRequestPlaysOnOnlyWhenTheHandlerOpensAndArms)
{
    const QString first = path(u"a.hgd"_s);
    const QString second = path(u"b.hgd"_s);
    ASSERT_EQ(testing::ffmpeg_grey_ramp_clip(first, 5, 10, ramp_start_s), QString());
    ASSERT_EQ(testing::ffmpeg_grey_ramp_clip(second, 5, 10, ramp_start_s + 60), QString());

    enum class Handler { nothing, open_only, open_and_arm };
    for (const Handler handler : {Handler::nothing, Handler::open_only, Handler::open_and_arm}) {
        int requests = 0;
        int second_pictures = 0;
        const auto requested =
            QObject::connect(&ctrl, &PlaybackCtrl::OnRequestNextPlayFileName, [&] {
                ++requests;
                // The second clip asks again at its own end; without this check the handler would
                // open it over and over.
                if (handler == Handler::nothing || ctrl.play_file_name() == second)
                    return;
                ctrl.PlayFileName(second);
                ctrl.Playback();
                if (handler == Handler::open_and_arm)
                    ctrl.SetEndOfInterval(true);
            });
        const auto shown = QObject::connect(&ctrl, &PlaybackCtrl::picture_changed, [&] {
            // The second clip's stamps begin 60 s later, which tells its pictures from those of
            // the first.
            second_pictures += !ctrl.picture().isNull()
                               && ctrl.picture_time_ms() >= qint64(ramp_start_s + 60) * 1000;
        });
        ctrl.PlayFileName(first);
        ctrl.Playback();
        ctrl.SetEndOfInterval(true);
        play_to_end(50);
        // Both handlers refer to variables of this pass, so they must go before the next one.
        QObject::disconnect(requested);
        QObject::disconnect(shown);

        const bool played_on = handler == Handler::open_and_arm;
        // When armed anew, the second clip sends a request at its own end too; the handler leaves
        // that one unanswered and playback stops.
        EXPECT_EQ(requests, played_on ? 2 : 1) << int(handler);
        EXPECT_EQ(second_pictures, played_on ? 5 : 0) << int(handler);
        EXPECT_FALSE(ctrl.playing());
    }

    // Auto repeat starts over instead of ending.
    ctrl.PlayFileName(first);
    ctrl.AutoRepeat(true);
    ctrl.Playback();
    // The clip spans only 400 ms, so play that still runs at the 3000 ms limit has started over
    // several times.
    EXPECT_EQ(play_to_end(50, 3000), 3000);
    EXPECT_TRUE(ctrl.playing());
}

TEST_F(PlaybackCtrlTest, ClosingReleasesTheFileAtOnce)
{
    const QString clip = path(u"240131-101500-M.hgd"_s);
    ASSERT_EQ(testing::ffmpeg_grey_ramp_clip(clip, 5, 10, ramp_start_s), QString());
    // Counts this process's open file descriptors that link to the clip, using the proc file
    // system of Linux.
    const auto open_descriptors = [&] {
        int count = 0;
        for (const QFileInfo &fd :
             QDir(u"/proc/self/fd"_s)
                 .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            count += fd.symLinkTarget() == QFileInfo(clip).canonicalFilePath();
        return count;
    };
    ctrl.PlayFileName(clip);
    ctrl.Playback();
    clock.advance_ms(200);
    ctrl.tick();
    ASSERT_FALSE(ctrl.picture().isNull());
    EXPECT_EQ(open_descriptors(), 1);

    ctrl.StopPlayback();
    // The empty name closes the clip, which also clears the picture and leaves nothing to play.
    ctrl.PlayFileName(u""_s);
    EXPECT_EQ(open_descriptors(), 0);
    EXPECT_TRUE(ctrl.picture().isNull());
    EXPECT_TRUE(QFile::remove(clip));
    EXPECT_EQ(ctrl.Playback(), playback_result::nothing_open);
}

TEST_F(PlaybackCtrlTest, AClipThatCannotBeOpenedIsReportedWithItsReason)
{
    // The files hold no bytes at all, a full header without packets under an upper-case ending,
    // and just four bytes. The other two names in the list are never written.
    testing::write_bytes(path(u"empty.hgd"_s), {});
    testing::write_bytes(path(u"upper.HGD"_s), testing::header_box(0, testing::layout_byte(1)));
    testing::write_bytes(path(u"short.hgd"_s), "dbhd");
    for (const QString &name : {u"missing.hgd"_s, u"empty.hgd"_s, u"upper.HGD"_s, u"short.hgd"_s,
                                u"12345678901234567890123456789.hgd"_s}) {
        QSignalSpy status(&ctrl, &PlaybackCtrl::OnPlaybackStatus);
        EXPECT_EQ(ctrl.PlayFileName(path(name)), playback_result::open_failed) << qPrintable(name);
        ASSERT_EQ(status.size(), 1) << qPrintable(name);
        EXPECT_EQ(status[0][0].toInt(), eOpenFailed);
        EXPECT_EQ(status[0][1].toInt(), playback_result::open_failed);
        EXPECT_FALSE(ctrl.status_text().isEmpty()) << qPrintable(name);
        EXPECT_EQ(ctrl.Playback(), playback_result::nothing_open);
    }
    // The next clip that opens clears the reason.
    const QString good = path(u"good.hgd"_s);
    ASSERT_EQ(testing::ffmpeg_grey_ramp_clip(good, 2, 10, ramp_start_s), QString());
    EXPECT_EQ(ctrl.PlayFileName(good), playback_result::ok);
    EXPECT_TRUE(ctrl.status_text().isEmpty());
}

TEST_F(PlaybackCtrlTest, SoundPlaysAtNormalSpeedOnly)
{
    // Ten G.729 packets of two 10-byte frames each, 100 ms apart, local stamps.
    QByteArray clip = testing::header_box(0, testing::layout_byte(1));
    // Stamps run from 0 to 900 ms within one second. The extension ends with the frame size of 10
    // in two bytes, and the 20 bytes of sound make two such frames.
    for (int n = 0; n < 10; ++n) {
        const QByteArray extension = QByteArray("\x80\x02", 2) + testing::be(10, 2);
        clip += testing::packet("729A", 0, 0x20, ramp_start_s, quint16(n * 100), extension,
                                QByteArray(20, '\0'));
    }
    testing::write_bytes(path(u"voice.hgd"_s), clip);
    ASSERT_EQ(ctrl.PlayFileName(path(u"voice.hgd"_s)), playback_result::ok);
    for (const int speed : {2, 1}) {
        // Cleared for each speed: the pass at 2 must leave it at 0, and the pass at 1 must bring
        // it to 3200.
        audio_bytes = 0;
        ctrl.PlaybackSpeed(speed);
        ctrl.Playback();
        play_to_end(20);
        // Each packet: 2 frames of 80 samples, 2 bytes a sample.
        EXPECT_EQ(audio_bytes, speed == 1 ? 10 * 320 : 0) << speed;
    }
}

} // namespace
} // namespace vestra
