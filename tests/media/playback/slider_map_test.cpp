/*
 * Checks the media map, its scan for events, and the seeking and period limiting done on it, first
 * through PlaybackCtrl and then with mouse events on the slider widget. The YardDatabase tests
 * start with a control already open on two recordings, 0:00 to 0:07 and 1:00 to 1:01; the other
 * test writes its own location to alter the clip header. Events reach the map through repeated
 * calls of map_scan_step, so the scan is drained before marks are expected.
 */
#include "media/playback/playback_slider.h"
#include "media/playback/playback_view.h"
#include "tests/media/playback/test_clips.h"
#include "tests/media/playback/yard_database.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::local_parts;
using testing::local_s;
using testing::YardDatabase;

// Widened before the multiplication: seconds since 1970 are about 1.7 billion here, and a thousand
// times that does not fit in 32 bits.
qint64 local_ms(int minute, int second)
{
    return qint64(local_s(minute, second)) * 1000;
}

QList<int> as_list(const TimeParts &parts)
{
    return QList<int>(parts.begin(), parts.end());
}

TEST_F(YardDatabase, MapHoldsTheRecordingsAndTheEventsOfTheLimitedPeriod)
{
    // Ten pictures 200 ms apart fill two seconds, so the four bursts from 0:00 to 0:06 join into
    // one span. Its last picture is stamped 0:07.800, but the map counts whole seconds and ends
    // the span at 0:07.999.
    const MediaMap &before = ctrl.media_map();
    EXPECT_EQ(before.start_ms(), local_ms(0, 0));
    EXPECT_EQ(before.end_ms(), local_ms(1, 1) + 999);
    EXPECT_EQ(before.spans(), (QList<MapSpan>{{local_ms(0, 0), local_ms(0, 7) + 999, kVideoOnly},
                                              {local_ms(1, 0), local_ms(1, 1) + 999, kVideoOnly}}));
    EXPECT_FALSE(ctrl.map_scan_step()); // the map is hidden: no events are read

    QSignalSpy changed(&ctrl, &PlaybackCtrl::media_map_changed);
    ctrl.MediaMapVisible(true);
    EXPECT_TRUE(ctrl.media_map().marks().isEmpty());
    // Starts at 1 because the call that returns false has read a file too: one true and one false
    // make two.
    int files = 1;
    while (ctrl.map_scan_step())
        ++files;
    EXPECT_EQ(files, 2); // one file per step: the two recordings
    QList<MapMark> marks = ctrl.media_map().marks();
    // The order of the marks is not part of the check, so they are sorted first. Inputs 1 and 4
    // start together at 0:06 with the same type, which leaves the value to decide between them.
    std::sort(marks.begin(), marks.end(), [](const MapMark &a, const MapMark &b) {
        return std::tie(a.start_ms, a.type, a.value) < std::tie(b.start_ms, b.type, b.value);
    });
    EXPECT_EQ(marks, (QList<MapMark>{{local_ms(0, 2), local_ms(0, 3) + 999, eEventInput, 2},
                                     {local_ms(0, 4), local_ms(0, 5) + 999, eEventMotion, 3},
                                     {local_ms(0, 6), local_ms(0, 7) + 999, eEventInput, 1},
                                     {local_ms(0, 6), local_ms(0, 7) + 999, eEventInput, 4}}));
    EXPECT_GE(changed.count(), 2);

    // A new period: the map follows it.
    ASSERT_EQ(ctrl.SetLimitedPeriod({local_parts(0, 3), local_parts(0, 4)}), browse_result::ok);
    const MediaMap &after = ctrl.media_map();
    EXPECT_EQ(after.start_ms(), local_ms(0, 3));
    EXPECT_EQ(after.end_ms(), local_ms(0, 4) + 999);
    EXPECT_TRUE(after.marks().isEmpty());
    while (ctrl.map_scan_step()) {
    }
    // The period cuts through two events, input 2 from 0:02 to 0:03 and motion window 3 from 0:04
    // to 0:05, and an overlap is enough for a mark.
    EXPECT_EQ(ctrl.media_map().marks().size(), 2);
}

TEST(MediaMapEvents, InputsTheClipsMaskDoesNotRecordAreNoEvents)
{
    // Inputs 1 and 4 on for 2 s, from a server whose clip header records input 1 alone.
    auto stream = testing::record_simulator_stream(
        {{testing::utc(0, 0), 10}, {testing::utc(0, 2), 10, 0b1001}}, 5);
    ASSERT_EQ(stream.error, QString());
    // Mask bits 3 and 2 sit at the bottom of byte 12, bits 1 and 0 at the top of byte 13.
    stream.header[12] = char((quint8(stream.header[12]) & ~0x03) | 0x04);
    // Together with byte 12 the mask becomes 0b0001: clearing 0xc0 drops bits 1 and 0, and 0x40
    // sets bit 0 again, which is input 1.
    stream.header[13] = char((quint8(stream.header[13]) & ~0xc0) | 0x40);
    QTemporaryDir folder;
    ASSERT_EQ(testing::write_location(folder.path(), u"Gate"_s, stream.header, stream.packets),
              QString());

    FakeClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    ScopedClock use_clock{clock};
    PlaybackCtrl ctrl{std::make_unique<SilentAudioOutput>()};
    ctrl.set_zone_offset_s(local_standard_offset_s());
    ASSERT_EQ(ctrl.SetDatabasePath(folder.path()), browse_result::ok);
    ASSERT_EQ(ctrl.SetLocation(u"Gate"_s), browse_result::ok);
    ASSERT_EQ(ctrl.CurrentSegment(0), browse_result::ok);
    ctrl.MediaMapVisible(true);
    EXPECT_TRUE(ctrl.media_map().marks().isEmpty()); // laid out; events come file by file
    while (ctrl.map_scan_step()) {
    }
    EXPECT_EQ(ctrl.media_map().marks(),
              (QList<MapMark>{{local_ms(0, 2), local_ms(0, 3) + 999, eEventInput, 1}}));
}

TEST_F(YardDatabase, SeekOnTheMapShowsRecordedTimesAndReportsGaps)
{
    QSignalSpy notified(&ctrl, &PlaybackCtrl::OnNotifyTime);
    // The burst has pictures at 5.200 s and 5.400 s, so whichever the seek picks, the time in
    // whole seconds is 0:05.
    ASSERT_EQ(ctrl.seek_on_map(local_ms(0, 5) + 300), playback_result::ok);
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_s(0, 5));
    EXPECT_FALSE(ctrl.picture().isNull());
    EXPECT_EQ(notified.count(), 0);

    EXPECT_EQ(ctrl.seek_on_map(local_ms(0, 30)), playback_result::nothing_matched);
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_s(0, 5));
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified[0][0].toInt(), eNoMatchAtTime);
    EXPECT_EQ(notified[0][1].value<QList<int>>(), as_list(local_parts(0, 30)));

    ctrl.CloseLocation();
    EXPECT_EQ(ctrl.seek_on_map(local_ms(0, 5)), playback_result::nothing_open);
}

TEST_F(YardDatabase, DraggingOnTheMapLimitsThePeriodAndReportsTheChanges)
{
    QSignalSpy status(&ctrl, &PlaybackCtrl::OnPlaybackStatus);
    QSignalSpy notified(&ctrl, &PlaybackCtrl::OnNotifyTime);
    // The ends are given in reverse, as by a drag from right to left, and come back in order and
    // cut to whole seconds.
    ASSERT_EQ(ctrl.limit_on_map(local_ms(0, 5) + 999, local_ms(0, 2)), playback_result::ok);
    PeriodParts period;
    ASSERT_EQ(ctrl.GetLimitedPeriod(period), browse_result::ok);
    EXPECT_EQ(period, (PeriodParts{local_parts(0, 2), local_parts(0, 5)}));
    EXPECT_EQ(ctrl.playback_method(), eSelectedPeriod);
    // Leaving the full range is reported first, with the old and the new method, and the new
    // period after it.
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status[0][0].toInt(), ePlaybackMethodChanged);
    EXPECT_EQ(status[0][1].toLongLong(), eFullRange);
    EXPECT_EQ(status[0][2].toLongLong(), eSelectedPeriod);
    EXPECT_EQ(status[1][0].toInt(), eLimitedPeriodChanged);

    // Already a chosen period: only the period changes. Ends outside are cut to the map.
    ASSERT_EQ(ctrl.limit_on_map(local_ms(0, 4), local_ms(9, 0)), playback_result::ok);
    ASSERT_EQ(ctrl.GetLimitedPeriod(period), browse_result::ok);
    // The first drag shrank the map to 0:02 to 0:05, so 9:00 is cut to 0:05 and not to the last
    // recording's 1:01.
    EXPECT_EQ(period, (PeriodParts{local_parts(0, 4), local_parts(0, 5)}));
    ASSERT_EQ(status.count(), 3);
    EXPECT_EQ(status[2][0].toInt(), eLimitedPeriodChanged);

    // Nothing recorded in what was dragged over: nothing changes.
    ASSERT_EQ(ctrl.SetPlaybackMethod(eFullRange), playback_result::ok);
    status.clear();
    EXPECT_EQ(ctrl.limit_on_map(local_ms(0, 20), local_ms(0, 40)),
              playback_result::nothing_matched);
    EXPECT_EQ(status.count(), 0);
    EXPECT_EQ(ctrl.playback_method(), eFullRange);
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified[0][0].toInt(), eNoMatchAtTimePeriod);
    EXPECT_EQ(notified[0][1].value<QList<int>>(),
              as_list(local_parts(0, 20)) + as_list(local_parts(0, 40)));
}

// Qt passes the buttons still held after the event, so a release names the left button as its
// cause but holds none. sendEvent delivers before it returns, so callers can check the result at
// once.
void send_mouse(QWidget *widget, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_F(YardDatabase, SliderWidgetSitsWhereTheControlSaysAndSeeksAndLimits)
{
    QWidget window;
    window.resize(500, 300);
    // Declared after the window so that it is destroyed first if an assertion ends the test early;
    // otherwise the window would delete its child and the pointer would delete it again.
    auto view = std::make_unique<PlaybackView>(ctrl, &window);
    EXPECT_EQ(view->slider(), nullptr);
    ctrl.SliderVisible(true);
    ctrl.MediaMapVisible(true);
    EXPECT_EQ(ctrl.SetSliderParam(nullptr, 0, 0, 10), playback_result::bad_value);
    ASSERT_EQ(ctrl.SetSliderParam(&window, 10, 200, 308), playback_result::ok);
    // The low byte is red, as the pixel check below shows.
    ctrl.SliderBackColor(0x000000ffu);
    window.show();
    PlaybackSlider *slider = view->slider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->parentWidget(), &window);
    const int height =
        PlaybackSlider::slider_height + PlaybackSlider::map_gap + PlaybackSlider::map_height;
    EXPECT_EQ(slider->geometry(), QRect(10, 200, 308, height));
    EXPECT_TRUE(slider->isVisible());

    // The map strip is 300 pixels over 62 s, about 0.2 s each: recorded at
    // 0:03, not at 0:30. Points are taken mid-second so their pixels begin
    // within the same second.
    const QRect map = slider->map_rect();
    const MediaMap &times = ctrl.media_map();
    const int x_recorded = map.left() + times.x_of(local_ms(0, 3) + 500, map.width());
    const int x_gap = map.left() + times.x_of(local_ms(0, 30), map.width());
    const QImage shown = slider->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(255, 0, 0)); // the back colour
    const int recordings_row = map.top() + 5;
    EXPECT_NE(QColor(shown.pixel(x_recorded, recordings_row)),
              QColor(shown.pixel(x_gap, recordings_row)));
    EXPECT_EQ(QColor(shown.pixel(x_gap, recordings_row)), slider->palette().color(QPalette::Base));

    // A click on the map seeks; a drag limits the period.
    send_mouse(slider, QEvent::MouseButtonPress, QPoint(x_recorded, map.center().y()));
    send_mouse(slider, QEvent::MouseButtonRelease, QPoint(x_recorded, map.center().y()));
    EXPECT_EQ(ctrl.CurrentTimeSec(), local_s(0, 3));
    // 1.5 s of 62 s is pixel 7.3 of 300 and 6.5 s is pixel 31.5; pixels 7 and 31 begin at about
    // 1.4 s and 6.4 s. Both points are worked out before the drag, because limiting the period
    // changes the map they are scaled by.
    const int x_from = map.left() + times.x_of(local_ms(0, 1) + 500, map.width());
    const int x_to = map.left() + times.x_of(local_ms(0, 6) + 500, map.width());
    send_mouse(slider, QEvent::MouseButtonPress, QPoint(x_from, map.center().y()));
    send_mouse(slider, QEvent::MouseMove, QPoint(x_to, map.center().y()));
    send_mouse(slider, QEvent::MouseButtonRelease, QPoint(x_to, map.center().y()));
    PeriodParts period;
    ASSERT_EQ(ctrl.GetLimitedPeriod(period), browse_result::ok);
    EXPECT_EQ(period, (PeriodParts{local_parts(0, 1), local_parts(0, 6)}));

    // The slider alone, somewhere else; gone with the view.
    ctrl.MediaMapVisible(false);
    ASSERT_EQ(ctrl.SetSliderParam(&window, 0, 50, 200), playback_result::ok);
    EXPECT_EQ(slider->geometry(), QRect(0, 50, 200, PlaybackSlider::slider_height));
    // The slider is a child of the window, which is still alive, so a null pointer here shows that
    // it went with the view.
    QPointer<PlaybackSlider> watched(slider);
    view.reset();
    EXPECT_TRUE(watched.isNull());
}

} // namespace
} // namespace vestra
