/*
 * Plays a short simulator clip through a PlaybackCtrl and checks what the PlaybackView attached to
 * it paints. The view is sized and shown before the file is opened; its grabbed pixels and time
 * text are then compared with the control's own picture and the clip's start time. A second file
 * name that does not exist has to clear both the picture and the time.
 */
#include "common/clock.h"
#include "media/playback/playback_ctrl.h"
#include "media/playback/playback_view.h"
#include "media/present/silent_audio_output.h"
#include "tests/media/playback/test_clips.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(PlaybackView, CentresThePictureAndShowsTheTimeOrTheReason)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"door.hgd"_s);
    ASSERT_EQ(testing::record_simulator_clip(clip, 5, 5, QSize(176, 144)), QString());
    FakeClock clock(QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
    ScopedClock use_clock(clock);
    PlaybackCtrl ctrl(std::make_unique<SilentAudioOutput>());
    ctrl.set_zone_offset_s(0);
    PlaybackView view(ctrl);
    view.resize(300, 100);
    view.show();
    EXPECT_TRUE(view.time_text().isEmpty());

    ctrl.PlayFileName(clip);
    ctrl.seek_to_ms(ctrl.start_ms());
    // 176 x 144 into 300 x 100: 122 x 100, centred between black side bands.
    ASSERT_EQ(ctrl.picture().size(), QSize(122, 100));
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixel(10, 50), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(290, 50), qRgb(0, 0, 0));
    // The side bands are (300 - 122) / 2 = 89 pixels wide, so view column 150 is picture column
    // 61.
    EXPECT_EQ(shown.pixel(150, 20), ctrl.picture().pixel(150 - 89, 20));
    EXPECT_EQ(view.time_text(), testing::simulator_start().toString(u"yyyy/MM/dd HH:mm:ss"_s));

    ctrl.PlayFileName(dir.filePath(u"missing.hgd"_s));
    EXPECT_TRUE(view.time_text().isEmpty());
    EXPECT_TRUE(ctrl.picture().isNull());
    const QImage failed = view.grab().toImage();
    // With no picture left, a pixel that is not black must come from the reason text.
    bool text_drawn = false;
    for (int x = 0; x < failed.width() && !text_drawn; ++x)
        for (int y = 0; y < failed.height() && !text_drawn; ++y)
            text_drawn = failed.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_TRUE(text_drawn);
}

} // namespace
} // namespace vestra
