#include "common/clock.h"
#include "media/live/live_video_ctrl.h"
#include "media/live/live_video_view.h"
#include "media/present/silent_audio_output.h"
#include "sim/videoserver/video_server_simulator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(LiveVideoView, ShowsTheBackgroundThenThePictureWithMotionWindowsInSettingsMode)
{
    FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC));
    ScopedClock use_clock(clock);
    QTemporaryDir dir;
    const QString background = dir.filePath(u"back.bmp"_s);
    QImage green(64, 48, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(background, "BMP"));

    LiveVideoCtrl ctrl(std::make_unique<SilentAudioOutput>());
    LiveVideoView view(ctrl);
    view.resize(200, 150);
    ctrl.set_background(background);
    // The same centre pixel is probed throughout: for the background here, then for the motion
    // window, then for the picture without it.
    EXPECT_EQ(view.grab().toImage().pixelColor(100, 75), QColor(Qt::green));

    VideoServerSimulator simulator;
    VideoServer *server =
        simulator.add_server({u"Door"_s, 0, "mp4v", QSize(160, 120), 5, {}, {}, {}});
    ASSERT_TRUE(server);
    // Window 1 covers the left half of the picture.
    server->set_motion(1, MotionWindow{false, 10, {0, 0, 512, 1023}});
    ctrl.set_remote_address(u"127.0.0.1"_s);
    ctrl.set_web_port(server->port());
    ctrl.set_live_view(true);
    ctrl.set_show_settings(true);
    ctrl.connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->stream_count() == 1; }, 10000));
    // The spy exists before the tick so that the picture it causes is counted; wait() runs the
    // event loop in which the network data arrives.
    QSignalSpy pictures(&ctrl, &LiveVideoCtrl::picture_changed);
    server->tick();
    ASSERT_TRUE(pictures.wait(10000));

    // 160 x 120 scaled into 200 x 150 fills it; the window's right edge is at x = 100.
    const QImage shown = view.grab().toImage();
    EXPECT_NE(shown.pixelColor(100, 75), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(100, 75), QColor(Qt::red));
    // No tick follows, so repainting the picture already there has to drop the red.
    ctrl.set_show_settings(false);
    EXPECT_NE(view.grab().toImage().pixelColor(100, 75), QColor(Qt::red));
}

// The live picture comes fitted to the view and is drawn as it is, between
// black bars; every new frame shows, though its picture's memory is reused.
TEST(LiveVideoView, DrawsEachNewPictureAsItIsBetweenBlackBars)
{
    FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC));
    ScopedClock use_clock(clock);
    VideoServerSimulator simulator;
    VideoServer *server =
        simulator.add_server({u"Door"_s, 0, "mp4v", QSize(160, 120), 5, {}, {}, {}});
    ASSERT_TRUE(server);
    // 160 x 120 fitted into each view, centred, and corners of its bars.
    const struct
    {
        QSize view;
        // For the 200 x 100 view the height limits: 160 * 100 / 120 gives 133 wide, (200 - 133) /
        // 2 leaves 33 on the left, and the right bar starts at 33 + 133 = 166. For 160 x 200 the
        // scale is 1, (200 - 120) / 2 leaves 40 rows above, and the lower bar starts at 160.
        QRect area;
        QList<QPoint> bars;
    } cases[] = {
        {{200, 100}, {33, 0, 133, 100}, {{0, 0}, {32, 99}, {166, 0}, {199, 99}}},
        {{160, 200}, {0, 40, 160, 120}, {{0, 0}, {159, 39}, {0, 160}, {159, 199}}},
    };
    for (const auto &c : cases) {
        LiveVideoCtrl ctrl(std::make_unique<SilentAudioOutput>());
        LiveVideoView view(ctrl);
        view.resize(c.view);
        ctrl.set_remote_address(u"127.0.0.1"_s);
        ctrl.set_web_port(server->port());
        ctrl.set_live_view(true);
        ctrl.connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->stream_count() == 1; }, 10000));
        QSignalSpy pictures(&ctrl, &LiveVideoCtrl::picture_changed);
        QImage first;
        for (int frame = 0; frame < 3; ++frame) {
            // Frames until one is shown (a new stream starts at a key frame).
            const qsizetype shown_before = pictures.size();
            // The predicate itself ticks the server, so a new tick goes out with each poll until a
            // picture shows.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    server->tick();
                    return pictures.size() > shown_before;
                },
                10000));
            // QImage equality compares the format too, so the grab is brought to RGB32 before its
            // part is compared.
            const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // A deep copy, because first must keep the pixels of frame 0 when later frames are
            // written into the same memory.
            const QImage picture = ctrl.view_picture().copy();
            ASSERT_EQ(picture.size(), c.area.size());
            EXPECT_TRUE(shown.copy(c.area) == picture) << c.view.width() << " frame " << frame;
            for (const QPoint bar : c.bars)
                EXPECT_EQ(shown.pixelColor(bar), QColor(Qt::black)) << bar.x() << "," << bar.y();
            if (frame == 0)
                first = picture;
            else
                EXPECT_TRUE(picture != first) << c.view.width() << " frame " << frame;
            clock.advance_ms(200);
        }
        ctrl.disconnect();
        // Both cases share one server. The old stream must be gone, or the next case's wait for a
        // count of 1 could be met by it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->stream_count() == 0; }, 10000));
    }
}

} // namespace
} // namespace vestra
