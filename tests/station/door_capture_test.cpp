/*
 * Runs the door capture against a simulated video server on the local host and checks photos,
 * stills, event clips, full-time recording, doorbell and output, and recovery from lost streams
 * and a full disk. The server sends a picture when told to and a fake clock moves 200 ms with it,
 * so recording time follows the pictures, while network replies are awaited in real time. A test
 * sets the parameters it needs, connects the stream if it wants one, then sends pictures or calls
 * the timer ticks itself. Results are read back from signals, from files on disk and from the
 * recording index.
 */
#include "common/clock.h"
#include "media/clip/clip_reader.h"
#include "media/live/live_video_ctrl.h"
#include "media/present/silent_audio_output.h"
#include "media/recdb/period_files.h"
#include "media/recdb/recording_database.h"
#include "sim/videoserver/video_server_simulator.h"
#include "station/door_capture.h"
#include "tests/support/small_filesystem.h"
#include "tests/support/tool_run.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int wait_ms = 10000; // only reached when something is broken

// Holds one door with one camera. Nothing is connected by SetUp(), so a test can change parameters
// or the server's state before set_up() runs.
class DoorCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server_ = simulator_.add_server({u"Gate"_s, 0, "mp4v", QSize(160, 120), 5, {}, {}, {}});
        ASSERT_TRUE(server_);
        // Keeps the server's log of requests, in which still_requests() counts the pictures
        // fetched over HTTP.
        QObject::connect(server_, &VideoServer::exchange,
                         [this](const QString &line) { exchanges_.append(line); });
        const QString root = dir_.path();
        for (const char16_t *folder : {u"/data", u"/swipe", u"/event", u"/full"})
            QDir().mkpath(root + QString::fromUtf16(folder));
        params_.set_text(DoorSlot::location, u"Gate"_s);
        params_.set_text(DoorSlot::video_ip, u"127.0.0.1"_s);
        params_.set_text(DoorSlot::video_port, QString::number(server_->port()));
        params_.set_text(DoorSlot::video_channel, u"1"_s);
        params_.set_text(DoorSlot::reader_data_folder, root + u"/data"_s);
        params_.set_number(DoorSlot::swipe_capture_enabled, 1);
        params_.set_text(DoorSlot::swipe_folder, root + u"/swipe"_s);
        params_.set_number(DoorSlot::event_rec_enabled, 1);
        params_.set_text(DoorSlot::event_folder, root + u"/event"_s);
        // With 0 here a clip lasts five seconds, as the event clip test shows.
        params_.set_number(DoorSlot::rec_seconds, 0);
        params_.set(DoorSlot::swipe_photo, FieldValue::boolean(false));
        params_.set_text(DoorSlot::fulltime_folder, root + u"/full"_s);
        capture_ = std::make_unique<DoorCapture>(params_, vita_, vita2_);
    }

    // Connects and sends the first picture, a key frame, so a test that uses this starts with one
    // picture already sent; later picture counts include it. The spy is set before set_up() so
    // that the signal cannot be missed.
    void connect_stream()
    {
        QSignalSpy connected(&vita_, &LiveVideoCtrl::connected);
        capture_->set_up();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server_->stream_count() == 1; }, wait_ms));
        frames(1);
        ASSERT_EQ(connected.size(), 1);
    }

    // Frames at five a second, each delivered before the next.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The spy exists before the tick, or a quick delivery could be lost. Waiting for each
            // picture keeps the fake clock and the stream in step; sent in a burst, several would
            // be handled at the same clock time.
            QSignalSpy delivered(&vita_, &LiveVideoCtrl::media_data);
            server_->tick();
            clock_.advance_ms(200);
            ASSERT_TRUE(delivered.wait(wait_ms));
        }
    }

    // Frames until one reaches the control: a new stream begins at a key frame.
    void frames_until_delivered()
    {
        QSignalSpy delivered(&vita_, &LiveVideoCtrl::media_data);
        // Unlike frames(), this allows a picture to go undelivered; five tries are enough, as a
        // key frame comes every fifth picture.
        for (int i = 0; i < 5 && delivered.isEmpty(); ++i) {
            server_->tick();
            clock_.advance_ms(200);
            delivered.wait(300);
        }
        ASSERT_FALSE(delivered.isEmpty());
    }

    // Waits for the control to give up on its stream and returns how long it waits to try again.
    qint64 wait_for_retry()
    {
        // retry_due_ms() is a point on the fake clock, which stands still during the real wait, so
        // the difference is exact, such as 2000 and not 1998.
        EXPECT_TRUE(QTest::qWaitFor([&] { return vita_.retry_due_ms().has_value(); }, wait_ms));
        return vita_.retry_due_ms().value_or(0) - current_msecs_since_epoch();
    }

    // The intervals of a recording location, from its index.
    QList<TimeInterval> intervals(const QString &folder)
    {
        QString error;
        // Each step runs only if the one before it succeeded, so the error text is that of the
        // first failure, and the caller then gets an empty list. The period covers the whole
        // 32-bit range, so that no interval is left out.
        const auto database = RecordingDatabase::open(folder, false, &error);
        const auto location = database ? database->open_location(u"Gate"_s, &error) : std::nullopt;
        const auto listed =
            location ? location->intervals(0, Period{0, UINT32_MAX}, &error) : std::nullopt;
        EXPECT_TRUE(listed) << error.toStdString();
        return listed.value_or(QList<TimeInterval>{});
    }

    int still_requests() const
    {
        return int(exchanges_.filter(u"<- GET /cgi-bin/video.jpg"_s).size());
    }

    static void expect_jpeg_of_the_server(const QString &path)
    {
        // The file is read as soon as its name exists, so it must appear complete. Its first two
        // bytes, ff d8, are the JPEG start marker, and the size is that of the server's pictures.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path); }, wait_ms))
            << qPrintable(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xff\xd8")) << qPrintable(path);
        EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), QSize(160, 120)) << qPrintable(path);
    }

    // The order matters for teardown: the capture is last and so is destroyed first, before the
    // controls and parameters it works with, and the clock goes after them.
    FakeClock clock_{QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))};
    ScopedClock use_clock_{clock_};
    QTemporaryDir dir_;
    VideoServerSimulator simulator_;
    VideoServer *server_ = nullptr;
    QStringList exchanges_;
    DoorParameters params_;
    LiveVideoCtrl vita_{std::make_unique<SilentAudioOutput>()};
    LiveVideoCtrl vita2_{std::make_unique<SilentAudioOutput>()};
    std::unique_ptr<DoorCapture> capture_;
};

TEST_F(DoorCaptureTest, CardPhotosAreFiveOneSecondApartOrOneByChoice)
{
    const QString prefix = dir_.path() + u"/swipe/0004212345-240307-140509-"_s;
    // The first photo, number 5, is taken by the call itself and the ticks take 4 to 1. Each name
    // keeps the time of the swipe, 14:05:09, although the clock moves on.
    capture_->start_rec(u"C"_s, u"0004212345"_s);
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecRed);
    expect_jpeg_of_the_server(prefix + u"5.jpg"_s);
    for (int n = 4; n >= 1; --n) {
        EXPECT_FALSE(QFileInfo::exists(prefix + QString::number(n) + u".jpg"_s)) << n;
        clock_.advance_ms(1000);
        capture_->photo_tick();
        expect_jpeg_of_the_server(prefix + QString::number(n) + u".jpg"_s);
    }
    EXPECT_TRUE(capture_->photo_timer_running());
    // This fifth tick finds no photo left to take; only then does the timer stop and the colour go
    // back.
    capture_->photo_tick();
    EXPECT_FALSE(capture_->photo_timer_running());
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecGrey);
    EXPECT_EQ(QDir(dir_.path() + u"/swipe"_s).entryList(QDir::Files).size(), 5);

    params_.set(DoorSlot::swipe_photo, FieldValue::boolean(true));
    capture_->start_rec(u"C"_s, u"0004212345"_s);
    // The clock has moved four times 1000 ms, so the name says 14:05:13, and the C takes the place
    // of the number.
    expect_jpeg_of_the_server(dir_.path() + u"/swipe/0004212345-240307-140513-C.jpg"_s);
    EXPECT_FALSE(capture_->photo_timer_running());

    // Without swipe captures a card takes no photo.
    params_.set_number(DoorSlot::swipe_capture_enabled, 0);
    const int requests = still_requests();
    capture_->start_rec(u"C"_s, u"0000000000"_s);
    QTest::qWait(50);
    EXPECT_EQ(still_requests(), requests);
}

TEST_F(DoorCaptureTest, SnapshotsComeFromTheControlWhenActiveElseOverHttpAndFailuresLeaveNoFile)
{
    connect_stream();
    capture_->activate();
    frames(5); // the next key frame
    const QString live = dir_.filePath(u"live.jpg"_s);
    capture_->SnapShot(live);
    EXPECT_TRUE(QFileInfo::exists(live)); // written at once, from the picture on screen
    EXPECT_EQ(still_requests(), 0);
    expect_jpeg_of_the_server(live);

    capture_->deactivate();
    const QString still = dir_.filePath(u"still.jpg"_s);
    // With the panel inactive the photo is fetched from the server and arrives later, not during
    // the call.
    capture_->SnapShot(still);
    expect_jpeg_of_the_server(still);
    EXPECT_EQ(still_requests(), 1);

    server_->set_fault(VideoServerFault::refuse);
    const QString none = dir_.filePath(u"none.jpg"_s);
    capture_->SnapShot(none);
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(DoorCaptureTest, StillPicturesOfAnInactivePanelSkipATickWhileBusy)
{
    capture_->deactivate();
    EXPECT_TRUE(capture_->still_timer_running());
    QSignalSpy changed(capture_.get(), &DoorCapture::still_changed);
    capture_->still_tick();
    capture_->still_tick(); // the first is still under way
    ASSERT_TRUE(changed.wait(wait_ms));
    EXPECT_EQ(still_requests(), 1);
    EXPECT_EQ(capture_->still().size(), QSize(160, 120));
    EXPECT_EQ(capture_->still_stamp(), u"2024/03/07 14:05:09"_s);
    // The panel's size for stills: the next one comes at it.
    capture_->set_still_size(QSize(103, 62));
    capture_->still_tick();
    ASSERT_TRUE(changed.wait(wait_ms));
    // A size of 103 x 62 is wider than the camera's 4:3, so the picture is stretched and not
    // fitted.
    EXPECT_EQ(capture_->still().size(), QSize(103, 62));
    capture_->activate();
    EXPECT_FALSE(capture_->still_timer_running());
}

// A camera's JPEG (made by the ffmpeg tool: red left half, blue right half)
// loads at its own size or stretched to the panel's; bytes that hold no
// picture give none.
TEST(PictureFromBytes, LoadsAtItsOwnSizeOrAtTheGivenOne)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(u"still.jpg"_s);
    ASSERT_EQ(testing::run_tool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                              u"color=c=red:s=352x240"_s, u"-vf"_s,
                                              u"drawbox=x=176:y=0:w=176:h=240:color=blue:t=fill"_s,
                                              u"-frames:v"_s, u"1"_s, u"-y"_s, jpeg})
                  .exit_code,
              0);
    QFile file(jpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const struct
    {
        // An invalid size, as a default QSize is, asks for the picture's own.
        QSize asked;
        QSize loaded;
    } cases[] = {
        {{}, {352, 240}},         // no size: its own
        {{207, 125}, {207, 125}}, // the panel's, not of its aspect
        {{176, 120}, {176, 120}}, // a half, decoded so
        {{88, 60}, {88, 60}},     // a quarter
        {{50, 20}, {50, 20}},     // under an eighth
        {{500, 300}, {500, 300}}, // larger
    };
    for (const auto &c : cases) {
        const QImage picture = DoorCapture::picture_from_bytes(bytes, c.asked);
        ASSERT_EQ(picture.size(), c.loaded) << c.asked.width();
        // The samples lie an eighth of the width from each side at mid height, far from the colour
        // edge in the middle: for 207 wide, columns 25 and 181 with the edge near 103. The limits
        // of 200 and 60 leave room for JPEG loss.
        const int y = picture.height() / 2;
        const QColor left = picture.pixelColor(picture.width() / 8, y);
        const QColor right = picture.pixelColor(picture.width() * 7 / 8, y);
        EXPECT_GT(left.red(), 200) << c.asked.width();
        EXPECT_LT(left.blue(), 60) << c.asked.width();
        EXPECT_GT(right.blue(), 200) << c.asked.width();
        EXPECT_LT(right.red(), 60) << c.asked.width();
    }
    // The last case is a JPEG cut after 20 bytes. Each must give a null image even though a size
    // is asked for, not a blank one of that size.
    for (const QByteArray &none : {QByteArray(), QByteArray("not a picture"), bytes.left(20)})
        EXPECT_TRUE(DoorCapture::picture_from_bytes(none, QSize(207, 125)).isNull()) << none.size();
}

TEST_F(DoorCaptureTest, AnEventClipLastsFiveSecondsWhenNoneIsSetAndIsFiledByDateAndType)
{
    connect_stream();
    frames(4); // to a key frame
    capture_->start_rec(u"R"_s, {});
    EXPECT_TRUE(capture_->rec_active());
    // A second event while recording records nothing new.
    capture_->start_rec(u"D"_s, {});
    // Seven seconds of pictures: up to one to reach a key frame, five of clip, and some to spare.
    frames(5 * 7);
    EXPECT_FALSE(capture_->rec_active());
    const QString filed = capture_->last_filed_clip();
    EXPECT_TRUE(QFileInfo(filed).fileName().endsWith(u"-R.hgd"_s)) << qPrintable(filed);
    EXPECT_TRUE(QFileInfo(filed).fileName().startsWith(u"240307-1405"_s)) << qPrintable(filed);
    EXPECT_EQ(QDir(dir_.path() + u"/event"_s).entryList(QDir::Files).size(), 1);
    ClipReader reader;
    ASSERT_TRUE(reader.open(filed)) << reader.error().toStdString();
    const ClipScan scan = reader.scan();
    EXPECT_GE(scan.end_ms - scan.start_ms, 5000);
    EXPECT_LE(scan.end_ms - scan.start_ms, 6400);
    // The first clip used temp0; the toggle now points to the other temporary file.
    EXPECT_EQ(capture_->temp_toggle(), 1);
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecGrey);
}

TEST_F(DoorCaptureTest, AStreamCutMidClipFilesTheClipAndTheNextEventRecordsAgain)
{
    connect_stream();
    frames(4);
    capture_->start_rec(u"M"_s, {});
    frames(10);
    QSignalSpy failed(&vita_, &LiveVideoCtrl::connect_failed);
    QSignalSpy messages(capture_.get(), &DoorCapture::message);
    server_->drop_connections();
    ASSERT_TRUE(failed.wait(wait_ms));
    EXPECT_EQ(messages.first().at(0).toString(), DoorCapture::kConnectFailed);
    // The clip is closed and filed by the loss itself, after about two of its five seconds; no
    // tick is needed.
    EXPECT_FALSE(capture_->rec_active());
    EXPECT_TRUE(capture_->last_filed_clip().endsWith(u"-M.hgd"_s));

    vita_.connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->stream_count() == 1; }, wait_ms));
    frames(1); // a key frame: the server waits for one
    clock_.advance_ms(1000);
    capture_->start_rec(u"P"_s, {});
    EXPECT_TRUE(capture_->rec_active());
    frames(6); // from the next key frame on
    // A stream that stalls without closing: the clip is filed once it is overdue.
    server_->set_fault(VideoServerFault::stall);
    // A clip is normally ended by the time of an arriving picture. With the stream stalled none
    // arrives, so only the watch tick can end it, once the length plus the grace time has passed.
    clock_.advance_ms(5000 + DoorCapture::kClipGraceMs);
    capture_->clip_watch_tick();
    EXPECT_FALSE(capture_->rec_active());
    EXPECT_EQ(QDir(dir_.path() + u"/event"_s).entryList(QDir::Files).size(), 2);
}

TEST_F(DoorCaptureTest, DoorbellHighRecordsARClipLowOnlyTellsAndTheOutputFollowsSetDo)
{
    connect_stream();
    QSignalSpy bell(capture_.get(), &DoorCapture::doorbell);
    QSignalSpy pop_up(capture_.get(), &DoorCapture::pop_up);
    // The input's new level is reported by the time the next picture is delivered, hence one frame
    // after each change.
    server_->set_input(1, true);
    frames(1);
    ASSERT_EQ(bell.size(), 1);
    EXPECT_TRUE(bell.first().at(0).toBool());
    EXPECT_EQ(pop_up.size(), 1);
    EXPECT_TRUE(capture_->rec_active());
    EXPECT_EQ(capture_->read_di(1), u"H"_s);
    server_->set_input(1, false);
    frames(1);
    ASSERT_EQ(bell.size(), 2);
    EXPECT_FALSE(bell.last().at(0).toBool());
    EXPECT_EQ(pop_up.size(), 1);

    capture_->set_do(true, u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->output(1) == true; }, wait_ms));
    capture_->set_do(false, u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->output(1) == false; }, wait_ms));
}

TEST_F(DoorCaptureTest, FullTimeRecordingGrowsWithTheStreamAndTheRecClickTurnsItOffAndOn)
{
    params_.set_number(DoorSlot::fulltime_rec_enabled, 1);
    connect_stream();
    EXPECT_TRUE(capture_->fulltime());
    frames(10);
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecOrange);

    QSignalSpy messages(capture_.get(), &DoorCapture::message);
    QSignalSpy sounds(capture_.get(), &DoorCapture::sound);
    capture_->Label6_Click(1); // MOTION: nothing
    EXPECT_TRUE(sounds.isEmpty());
    capture_->Label6_Click(0);
    EXPECT_FALSE(capture_->fulltime());
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecGrey);
    EXPECT_EQ(messages.last().at(0).toString(), DoorCapture::kFulltimeOff);
    EXPECT_EQ(sounds.last().at(0).toString(), u"computer_beep3.wav"_s);
    frames(5); // not recorded

    QString error;
    const auto gate = RecordingDatabase::open(dir_.path() + u"/full"_s, false, &error)
                          ->open_location(u"Gate"_s, &error);
    ASSERT_TRUE(gate) << error.toStdString();
    const auto entries = gate->entries(0, &error);
    ASSERT_TRUE(entries && entries->size() == 1);
    ClipReader reader;
    ASSERT_TRUE(reader.open_recorded(gate->recorded_file(entries->first().id)));
    // Every packet from the stream's first, a key frame, to the click.
    EXPECT_EQ(reader.scan().packets, 11);

    capture_->Label6_Click(0);
    EXPECT_TRUE(capture_->fulltime());
    EXPECT_EQ(messages.last().at(0).toString(), DoorCapture::kFulltimeOn);
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecOrange);
}

TEST_F(DoorCaptureTest, AFullDiskIsSaidOnceWithRecGreyAndRecordingGoesOnWhenThereIsRoom)
{
    testing::SmallFilesystem disk(512 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    params_.set_text(DoorSlot::fulltime_folder, disk.path());
    params_.set_number(DoorSlot::fulltime_rec_enabled, 1);
    connect_stream();
    frames(10);
    ASSERT_EQ(capture_->rec_colour(), DoorCapture::kRecOrange);

    QSignalSpy messages(capture_.get(), &DoorCapture::message);
    disk.fill();
    frames(30);
    const QStringList said = [&] {
        QStringList texts;
        for (const QList<QVariant> &message : messages)
            texts.append(message.at(0).toString());
        return texts;
    }();
    // Six seconds of pictures cannot be written, yet this is told once, not for each picture or
    // retry.
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(DoorCapture::kFulltimeWriteFailed + u"cannot write "))
        << said.first().toStdString();
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecGrey);
    // Recording counts as on while the disk is full, unlike when it cannot start at all; here it
    // resumes without a click.
    EXPECT_TRUE(capture_->fulltime());

    disk.free();
    // Seven seconds of pictures cover the 5 s pause and up to a second more until a key frame.
    frames(35); // the retry comes 5 s later, at a key frame
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.last().at(0).toString(), DoorCapture::kFulltimeResumed);
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecOrange);
    capture_->Label6_Click(0); // off: the file being written goes into the index
    EXPECT_EQ(intervals(disk.path()).size(), 2) << "the time the disk was full is a gap";
}

TEST_F(DoorCaptureTest, ALostStreamIsTriedAgainBackingOffAndEverythingResumesWhenItReturns)
{
    params_.set_number(DoorSlot::fulltime_rec_enabled, 1);
    connect_stream();
    frames(10);
    capture_->deactivate();
    QSignalSpy messages(capture_.get(), &DoorCapture::message);
    QSignalSpy failed(&vita_, &LiveVideoCtrl::connect_failed);

    // The server goes down: one notice, then tries 2, 4, 8, 16, 20, 20 s apart.
    server_->set_fault(VideoServerFault::refuse);
    server_->drop_connections();
    // The wait doubles from 2 s and stops at 20, where 32 would be next. One millisecond early
    // nothing may be tried; on time the due time is cleared, as the attempt is under way, and its
    // refusal sets the next one.
    for (const qint64 wait : {2000, 4000, 8000, 16000, 20000, 20000}) {
        ASSERT_EQ(wait_for_retry(), wait);
        clock_.advance_ms(wait - 1);
        vita_.check_stream();
        EXPECT_TRUE(vita_.retry_due_ms()) << "tried early, before " << wait;
        clock_.advance_ms(1);
        vita_.check_stream();
        EXPECT_FALSE(vita_.retry_due_ms()) << "not tried after " << wait;
    }
    ASSERT_EQ(wait_for_retry(), 20000);
    // The drop and six refused tries make seven failures, but the signal comes for the first only.
    EXPECT_EQ(failed.size(), 1);
    // With the server gone the stills of the inactive panel pause too, and come back with the
    // stream.
    EXPECT_FALSE(capture_->still_timer_running());

    // It comes back: the stream, the notice, stills and full-time recording resume.
    server_->set_fault(VideoServerFault::none);
    clock_.advance_ms(20000);
    vita_.check_stream();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->stream_count() == 1; }, wait_ms));
    frames_until_delivered();
    frames(10);
    EXPECT_EQ(messages.first().at(0).toString(), DoorCapture::kConnectFailed);
    EXPECT_EQ(messages.last().at(0).toString(), DoorCapture::kConnected);
    EXPECT_TRUE(capture_->still_timer_running());
    EXPECT_TRUE(capture_->fulltime());
    capture_->Label6_Click(0); // commits the file being written
    const QList<TimeInterval> recorded = intervals(dir_.path() + u"/full"_s);
    ASSERT_EQ(recorded.size(), 2); // before and after the outage, with a gap between
    // The tries moved the clock by 2 + 4 + 8 + 16 + 20 + 20 + 20 = 90 s, so the gap has to exceed
    // 60.
    EXPECT_GT(recorded[1].period.start, recorded[0].period.end + 60);

    // A stream that drops again is tried again 2 s later, not 20.
    server_->drop_connections();
    // The stream worked in between, so the wait starts over at its shortest and the new failure is
    // announced again.
    EXPECT_EQ(wait_for_retry(), 2000);
    EXPECT_EQ(failed.size(), 2);
}

TEST_F(DoorCaptureTest, AServerDownAtStartIsTriedUntilItAnswers)
{
    server_->set_fault(VideoServerFault::refuse);
    capture_->set_up();
    EXPECT_EQ(wait_for_retry(), 2000);
    server_->set_fault(VideoServerFault::none);
    QSignalSpy connected(&vita_, &LiveVideoCtrl::connected);
    // The server answers again before the retry is due, but the try is made only when the clock
    // reaches it and check_stream() is called.
    clock_.advance_ms(2000);
    vita_.check_stream();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->stream_count() == 1; }, wait_ms));
    frames(1);
    EXPECT_EQ(connected.size(), 1);
}

TEST_F(DoorCaptureTest, APhotoIsNeverAStaleLivePictureAndAMissingOneIsToldOnce)
{
    connect_stream();
    capture_->activate();
    frames(5); // a key frame: a live picture
    // No picture for over a second: the photo is the server's still, not the old picture.
    clock_.advance_ms(DoorCapture::kFreshPictureMs + 500);
    const QString photo = dir_.filePath(u"late.jpg"_s);
    capture_->SnapShot(photo);
    expect_jpeg_of_the_server(photo);
    EXPECT_EQ(still_requests(), 1);

    // Nothing answers either: no photos, and one notice for the whole sequence.
    QSignalSpy messages(capture_.get(), &DoorCapture::message);
    server_->set_fault(VideoServerFault::refuse);
    server_->drop_connections();
    capture_->start_rec(u"C"_s, u"0004212345"_s);
    for (int n = 0; n < 5; ++n) {
        clock_.advance_ms(1000);
        capture_->photo_tick();
    }
    // Gives the refused requests real time to report back before files and notices are counted.
    QTest::qWait(300);
    EXPECT_EQ(QDir(dir_.path() + u"/swipe"_s).entryList(QDir::Files).size(), 0);
    // Counts this one text, since the lost connection can put its own message into the same spy.
    const auto told = std::count_if(messages.begin(), messages.end(), [](const QList<QVariant> &m) {
        return m.at(0).toString() == DoorCapture::kNoPhoto;
    });
    EXPECT_EQ(told, 1);
}

TEST_F(DoorCaptureTest, AnEventClipHoldsOnlyItsOwnPacketsAndNothingIsFiledWithoutThem)
{
    // An earlier run filed a clip from temp0 and left it there.
    connect_stream();
    frames(4);
    capture_->start_rec(u"D"_s, {});
    frames(5 * 7);
    ASSERT_FALSE(capture_->last_filed_clip().isEmpty());
    // Filing leaves temp0 in place, so a restart finds old pictures under a name that clips are
    // written to.
    ASSERT_TRUE(QFileInfo::exists(dir_.path() + u"/data/temp0"_s));

    // The station starts again with the camera down, and an event comes.
    server_->set_fault(VideoServerFault::refuse);
    server_->drop_connections();
    // A new object on the same controls plays the restarted station. The spy has to come after
    // this, as it watches the new object.
    capture_ = std::make_unique<DoorCapture>(params_, vita_, vita2_);
    QSignalSpy messages(capture_.get(), &DoorCapture::message);
    capture_->set_up();
    // set_up() removes the old file. Were it left, the event without pictures below could be filed
    // with those of the earlier one.
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + u"/data/temp0"_s));
    clock_.advance_ms(1000);
    capture_->start_rec(u"P"_s, {});
    // Recording is active although no picture can come, so the clip ends through the watch tick,
    // and being empty it is dropped with a notice.
    ASSERT_TRUE(capture_->rec_active());
    clock_.advance_ms(5000 + DoorCapture::kClipGraceMs);
    capture_->clip_watch_tick();
    EXPECT_FALSE(capture_->rec_active());
    EXPECT_TRUE(capture_->last_filed_clip().isEmpty());
    EXPECT_EQ(QDir(dir_.path() + u"/event"_s).entryList(QDir::Files).size(), 1);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().at(0).toString(), DoorCapture::kNoClip);
}

TEST_F(DoorCaptureTest, AnEventClipAcrossTheHourIsFiledWhole)
{
    // The clock is at 4:59:54 when the event comes, after five pictures of 200 ms, so the twelve
    // seconds run to about 5:00:06 and cross the hour.
    clock_.set(QDateTime(QDate(2024, 3, 7), QTime(4, 59, 53)));
    params_.set_number(DoorSlot::rec_seconds, 12);
    connect_stream();
    frames(4); // to a key frame
    capture_->start_rec(u"D"_s, {});
    frames(5 * 16);
    ASSERT_FALSE(capture_->rec_active());
    ClipReader reader;
    ASSERT_TRUE(reader.open(capture_->last_filed_clip())) << reader.error().toStdString();
    EXPECT_EQ(reader.header().layout, 1);
    qint64 previous_ms = 0;
    int packets = 0;
    while (const std::optional<ClipPacket> packet = reader.next_packet()) {
        const qint64 time_ms = reader.time_ms(packet->header);
        // Times that started over at the hour would break this strict order.
        EXPECT_GT(time_ms, previous_ms) << "packet " << packets;
        previous_ms = time_ms;
        ++packets;
    }
    // From the key frame after the event, twelve seconds at five pictures a second, and one more.
    EXPECT_GE(packets, 12 * 5);
    EXPECT_LE(packets, 14 * 5);
    EXPECT_EQ(reader.scan().packets, packets); // nothing after the last packet
}

TEST_F(DoorCaptureTest, FullTimeRecordingThatCannotStartSaysWhyStaysGreyAndIsTriedAgain)
{
    // A file where the folder should be: no database can be made there, even as root.
    const QString blocked = dir_.path() + u"/full/blocked"_s;
    QFile(blocked).open(QIODevice::WriteOnly);
    params_.set_text(DoorSlot::fulltime_folder, blocked + u"/db"_s);
    params_.set_number(DoorSlot::fulltime_rec_enabled, 1);
    // Placed before connect_stream(), because the failure is reported while the stream is being
    // set up.
    QSignalSpy messages(capture_.get(), &DoorCapture::message);
    connect_stream();
    EXPECT_FALSE(capture_->fulltime());
    EXPECT_EQ(capture_->rec_colour(), QColor(0x80, 0x80, 0x80));
    ASSERT_FALSE(messages.isEmpty());
    const QString failed = messages.first().at(0).toString();
    EXPECT_TRUE(failed.startsWith(DoorCapture::kFulltimeFailed)) << failed.toStdString();
    EXPECT_GT(failed.size(), DoorCapture::kFulltimeFailed.size()); // the reason follows
    frames(5);
    EXPECT_EQ(capture_->rec_colour(), QColor(0x80, 0x80, 0x80)); // nothing grows

    // The click tries again, and once the folder can be made it records.
    capture_->Label6_Click(0);
    EXPECT_FALSE(capture_->fulltime());
    EXPECT_TRUE(messages.last().at(0).toString().startsWith(DoorCapture::kFulltimeFailed));
    QFile::remove(blocked);
    capture_->Label6_Click(0);
    EXPECT_TRUE(capture_->fulltime());
    EXPECT_EQ(messages.last().at(0).toString(), DoorCapture::kFulltimeOn);
    frames(5);
    EXPECT_EQ(capture_->rec_colour(), DoorCapture::kRecOrange);
}

} // namespace
} // namespace vestra
