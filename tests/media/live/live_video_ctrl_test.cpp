/*
 * Runs the live video control against a simulated video server over local connections, with a fake
 * clock that moves only when a test advances it. A test adds a server, builds a control that logs
 * in with that server's own options, connects and then ticks the server frame by frame. What
 * arrives is compared with the events raised, the pictures decoded and the packets read back from
 * the recording database. For full-time recording a second control is not connected itself but fed
 * the packets of the first. For talk, the test plays the microphone by calling the receiver the
 * control handed over.
 */
#include "common/clock.h"
#include "media/clip/clip_reader.h"
#include "media/live/live_video_ctrl.h"
#include "media/present/silent_audio_output.h"
#include "media/recdb/recording_database.h"
#include "sim/videoserver/video_server_simulator.h"
#include "tests/media/live/indexed_recordings.h"
#include "tests/support/small_filesystem.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int wait_ms = 10000; // only reached when something is broken

// A microphone that records what the test gives it, or none at all.
class ScriptedMicrophone : public AudioInput
{
public:
    explicit ScriptedMicrophone(bool present, Receiver *receiver)
        : present_(present)
        , receiver_(receiver)
    {}
    bool start(Receiver receiver) override
    {
        // The receiver goes out to a variable of the fixture, so the test can call it as if sound
        // had come in. Without a microphone that variable stays untouched and start fails, after
        // which error gives the reason.
        if (present_)
            *receiver_ = std::move(receiver);
        return present_;
    }
    void stop() override { *receiver_ = nullptr; }
    QString error() const override { return u"no microphone"_s; }

private:
    bool present_;
    Receiver *receiver_;
};

// Tests hold their controls as locals, which are destroyed before the members of the fixture, so
// the pointer a microphone keeps to microphone_ stays valid for the whole life of a control.
class LiveVideoCtrlTest : public ::testing::Test
{
protected:
    VideoServer *add(VideoServerOptions options = {
                         u"Door"_s, 0, "mp4v", QSize(176, 144), 5, {}, {}, {}})
    {
        QString error;
        VideoServer *server = simulator_.add_server(options, &error);
        // EXPECT, not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(server) << qPrintable(error);
        return server;
    }

    std::unique_ptr<LiveVideoCtrl> make_ctrl(VideoServer *server, bool microphone = true)
    {
        auto ctrl = std::make_unique<LiveVideoCtrl>(
            std::make_unique<SilentAudioOutput>(),
            std::make_unique<ScriptedMicrophone>(microphone, &microphone_));
        // Port and login are taken from the server itself, so they match what it expects until a
        // test sets a fault.
        ctrl->set_remote_address(u"127.0.0.1"_s);
        ctrl->set_web_port(server->port());
        ctrl->set_channel(1);
        ctrl->set_user_name(server->options().user);
        ctrl->set_password(server->options().password);
        return ctrl;
    }

    // Frames at the server's rate of five a second, each delivered before the
    // next (every test connects where the next frame is a key frame).
    void stream(VideoServer *server, LiveVideoCtrl &ctrl, int frames, bool delivering = true)
    {
        for (int i = 0; i < frames; ++i) {
            QSignalSpy delivered(&ctrl, &LiveVideoCtrl::media_data);
            server->tick();
            clock_.advance_ms(200);
            // With delivering false the frames only pass time, as when the server has stalled and
            // waiting for a packet would fail.
            if (delivering) {
                ASSERT_TRUE(delivered.wait(wait_ms));
            }
        }
    }

    void connect_to(VideoServer *server, LiveVideoCtrl &ctrl)
    {
        ctrl.connect();
        // Waits for the server to count the stream, so that the first tick has somewhere to send
        // its frame. It expects exactly one, so on a second connect the former stream must be gone
        // by then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->stream_count() == 1; }, wait_ms));
    }

    // Full-time recording by another control into location Gate of db, fed
    // whatever the live control receives; fed keeps what was passed on.
    void record_full_time(LiveVideoCtrl &live, LiveVideoCtrl &full, const QString &db,
                          QList<QByteArray> &fed)
    {
        // Both callers stream one frame first, so live has already received a packet when its
        // media type is taken over. That frame is not in fed, which starts with the first packet
        // after the signal is connected.
        full.set_media_type(live.media_type());
        full.record_folder(db, true);
        full.record_name(u"Gate"_s, true);
        ASSERT_TRUE(full.start_record(3)) << full.record_error().toStdString();
        // Holds full and fed by reference, so both must live as long as live can deliver packets.
        QObject::connect(&live, &LiveVideoCtrl::media_data,
                         [&full, &fed](qint64, const QByteArray &bytes) {
                             fed.append(bytes);
                             full.feed_data(int(bytes.size()), bytes);
                         });
    }

    // The packets of every file the index of location Gate holds, in its order.
    static QList<QByteArray> recorded_packets(const QString &db)
    {
        QList<QByteArray> recorded;
        for (const QString &path : indexed_recordings(db, u"Gate"_s)) {
            ClipReader reader;
            EXPECT_TRUE(reader.open_recorded(path));
            while (const auto packet = reader.next_packet())
                recorded.append(packet->bytes);
        }
        return recorded;
    }

    // Declared before use_clock_, which is built from it, and so also destroyed after it. It
    // starts on a whole second, so at five frames a second frames 0, 5 and 10 each open a new
    // second.
    FakeClock clock_{QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC)};
    ScopedClock use_clock_{clock_};
    VideoServerSimulator simulator_;
    AudioInput::Receiver microphone_;
    QTemporaryDir dir_;
};

TEST_F(LiveVideoCtrlTest, LogsInAndRaisesEventsFromTheStream)
{
    VideoServer *server = add({u"Door"_s, 0, "mp4v", QSize(176, 144), 5, u"admin"_s, u"pw"_s, {}});
    auto ctrl = make_ctrl(server);
    QSignalSpy connected(ctrl.get(), &LiveVideoCtrl::connected);
    QSignalSpy data(ctrl.get(), &LiveVideoCtrl::media_data);
    QSignalSpy inputs(ctrl.get(), &LiveVideoCtrl::digital_input);
    QSignalSpy motion(ctrl.get(), &LiveVideoCtrl::motion);
    QSignalSpy failed(ctrl.get(), &LiveVideoCtrl::connect_failed);
    connect_to(server, *ctrl);
    stream(server, *ctrl, 10);
    ASSERT_EQ(data.size(), 10);
    EXPECT_EQ(connected.size(), 1);
    EXPECT_EQ(data.first().at(0).toLongLong(), 0);
    EXPECT_EQ(data.last().at(0).toLongLong(), 1); // 1.8 s after the first packet
    EXPECT_EQ(parse_packet_header(data.last().at(1).toByteArray())->codec, "mp4v");
    EXPECT_TRUE(inputs.isEmpty());

    server->set_input(2, true);
    stream(server, *ctrl, 2);
    // Two frames carry the raised input, but only the change raises an event.
    EXPECT_EQ(inputs.size(), 1);
    int value = -1;
    ASSERT_TRUE(ctrl->read_input(2, value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(ctrl->read_input(1, value));
    EXPECT_EQ(value, 0);

    // Motion rises once while a window stays triggered, and again after it calms.
    server->set_motion(3, MotionWindow{true, 40, {1, 2, 3, 4}});
    stream(server, *ctrl, 3);
    server->set_motion(3, MotionWindow{false, 40, {1, 2, 3, 4}});
    stream(server, *ctrl, 1);
    server->set_motion(3, MotionWindow{true, 40, {1, 2, 3, 4}});
    stream(server, *ctrl, 1);
    EXPECT_EQ(motion.size(), 2);
    EXPECT_TRUE(failed.isEmpty());

    // A refused login is a failed connect.
    server->set_fault(VideoServerFault::wrong_password);
    ctrl->connect();
    EXPECT_TRUE(failed.wait(wait_ms));
    EXPECT_FALSE(ctrl->is_connected());
}

TEST_F(LiveVideoCtrlTest, ADroppedOrStalledStreamFailsAndConnectWorksAgain)
{
    VideoServer *server = add();
    auto ctrl = make_ctrl(server);
    QSignalSpy failed(ctrl.get(), &LiveVideoCtrl::connect_failed);
    QSignalSpy connected(ctrl.get(), &LiveVideoCtrl::connected);
    connect_to(server, *ctrl);
    stream(server, *ctrl, 5);
    server->drop_connections();
    ASSERT_TRUE(failed.wait(wait_ms));

    connect_to(server, *ctrl);
    stream(server, *ctrl, 5);
    EXPECT_EQ(connected.size(), 2);
    server->set_fault(VideoServerFault::stall);
    stream(server, *ctrl, 24, false); // 4.8 s without a packet
    ctrl->check_stream();
    // Still only the failure from the drop: 24 frames of 200 ms make 4800 ms of silence, which is
    // tolerated. The 200 ms added next bring it to 5000 ms, and the next check fails the stream.
    EXPECT_EQ(failed.size(), 1);
    clock_.advance_ms(200);
    ctrl->check_stream();
    EXPECT_EQ(failed.size(), 2);
    EXPECT_FALSE(ctrl->is_connected());
}

TEST_F(LiveVideoCtrlTest, DecodesOnlyWhileLiveViewAndSnapshotsThePicture)
{
    VideoServer *server = add();
    auto ctrl = make_ctrl(server);
    connect_to(server, *ctrl);
    const QString snapshot = dir_.filePath(u"shot.jpg"_s);
    stream(server, *ctrl, 7);
    EXPECT_EQ(ctrl->pictures_decoded(), 0);
    // Nothing has been decoded yet, so there is no picture to save, and the failed call must not
    // leave a file behind.
    EXPECT_FALSE(ctrl->save_snapshot(1, snapshot));
    EXPECT_FALSE(QFileInfo::exists(snapshot));

    ctrl->set_live_view(true);
    stream(server, *ctrl, 10); // decoding starts at the key frame of the next second
    // Seven frames, 0 to 6, came before live view. Of the ten that follow, 7 to 9 build on a key
    // frame that was not decoded, so decoding runs from 10 to 16, which is seven pictures.
    EXPECT_EQ(ctrl->pictures_decoded(), 7);
    ASSERT_TRUE(ctrl->save_snapshot(1, snapshot));
    const QImage saved(snapshot, "JPEG");
    EXPECT_EQ(saved.size(), QSize(176, 144));
}

TEST_F(LiveVideoCtrlTest, RecordsFromAKeyFrameUntilStoppedIntoADatabase)
{
    VideoServer *server = add();
    auto ctrl = make_ctrl(server);
    QSignalSpy started(ctrl.get(), &LiveVideoCtrl::record_started);
    QList<QByteArray> packets;
    QObject::connect(ctrl.get(), &LiveVideoCtrl::media_data,
                     [&](qint64, const QByteArray &bytes) { packets.append(bytes); });
    connect_to(server, *ctrl);
    stream(server, *ctrl, 7);
    const QString temp = dir_.filePath(u"temp0"_s);
    ctrl->record_folder(temp, true);
    ctrl->record_name(u"Gate"_s, true);
    ASSERT_TRUE(ctrl->start_record(3)) << ctrl->record_error().toStdString();
    stream(server, *ctrl, 2);
    EXPECT_TRUE(started.isEmpty()); // waiting for the next key frame
    stream(server, *ctrl, 10);
    ctrl->stop_record();
    EXPECT_EQ(started.size(), 1);
    // 7 before recording was asked for, 2 while it waited and 10 after, numbered 0 to 18.
    // Recording starts at 10, so 9 packets are kept.
    ASSERT_EQ(packets.size(), 19);

    QString error;
    const auto gate =
        RecordingDatabase::open(temp, false, &error)->open_location(u"Gate"_s, &error);
    ASSERT_TRUE(gate) << error.toStdString();
    const auto entries = gate->entries(0, &error);
    ASSERT_TRUE(entries && entries->size() == 1);
    ClipReader reader;
    ASSERT_TRUE(reader.open_recorded(gate->recorded_file(entries->first().id)));
    QList<QByteArray> recorded;
    while (const auto packet = reader.next_packet())
        recorded.append(packet->bytes);
    // Packet 10 is the key frame of the third second.
    EXPECT_EQ(recorded, packets.mid(10, 9));
}

TEST_F(LiveVideoCtrlTest, FullTimeRecordingTakesWhatAnotherControlPassesOnAndKeepsToItsCapacity)
{
    VideoServer *server = add({u"Door"_s, 0, "mp4v", QSize(96, 64), 1, {}, {}, {}});
    auto live = make_ctrl(server);
    LiveVideoCtrl full(std::make_unique<SilentAudioOutput>());
    const QString db = dir_.filePath(u"fulltime"_s);
    full.set_record_capacity(40); // KB: a few minutes of these small pictures
    connect_to(server, *live);
    stream(server, *live, 1);
    full.set_remote_address(u"From Proxy"_s);
    QList<QByteArray> fed;
    // A failed ASSERT in the helper returns from the helper only; this wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(record_full_time(*live, full, db, fed));
    // One picture a second, and each second one tick of 200 ms plus 800 ms more.
    for (int second = 0; second < 25 * 60; ++second) {
        stream(server, *live, 1);
        clock_.advance_ms(800);
    }
    full.stop_record();
    full.close_record();

    QString error;
    const auto gate = RecordingDatabase::open(db, false, &error)->open_location(u"Gate"_s, &error);
    ASSERT_TRUE(gate) << error.toStdString();
    const auto intervals = gate->intervals(0, {0, 0xffffffff}, &error);
    ASSERT_TRUE(intervals);
    ASSERT_EQ(intervals->size(), 1); // the kept files continue one another
    const auto entries = gate->entries(0, &error);
    ASSERT_TRUE(entries);
    // 25 minutes rotate into three files; the oldest went for the capacity.
    EXPECT_LT(entries->size(), 3);
    const QList<QByteArray> recorded = recorded_packets(db);
    ASSERT_FALSE(recorded.isEmpty());
    // Rotation and deletion may cost packets at the old end only. If n packets are left, they must
    // be the last n of the 1500 fed, with none missing where one file passes to the next.
    EXPECT_EQ(recorded, fed.mid(fed.size() - recorded.size()));
}

// Full-time recording on a disk that fills: said once, what was written whole
// stays, and the recording goes on by itself once there is room again.
TEST_F(LiveVideoCtrlTest, FullTimeRecordingSaysWhenTheDiskIsFullAndGoesOnWhenThereIsRoom)
{
    testing::SmallFilesystem disk(512 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    // One picture a second, each a key frame.
    VideoServer *server = add({u"Door"_s, 0, "mp4v", QSize(96, 64), 1, {}, {}, {}});
    auto live = make_ctrl(server);
    LiveVideoCtrl full(std::make_unique<SilentAudioOutput>());
    // Both spies exist before recording starts, so started counts the first start as well as the
    // one after the disk has room again.
    QSignalSpy failed(&full, &LiveVideoCtrl::record_failed);
    QSignalSpy started(&full, &LiveVideoCtrl::record_started);
    const QString db = disk.path(u"fulltime"_s);
    connect_to(server, *live);
    stream(server, *live, 1);
    QList<QByteArray> fed;
    ASSERT_NO_FATAL_FAILURE(record_full_time(*live, full, db, fed));
    const auto seconds = [&](int n) {
        for (int i = 0; i < n; ++i) {
            stream(server, *live, 1);
            clock_.advance_ms(800);
        }
    };
    seconds(10);
    disk.fill();
    seconds(10);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().first().toString().startsWith(u"cannot write "));
    EXPECT_TRUE(full.recording()) << "a full disk does not end the recording";
    disk.free();
    seconds(10);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(started.size(), 2);
    full.stop_record();

    const QList<QByteArray> recorded = recorded_packets(db);
    // The first ten seconds but the piece that failed, then from the return on.
    qsizetype head = 0;
    // Past the end of fed, value gives an empty array instead of failing, so the loop needs no
    // bound on fed.
    while (head < recorded.size() && recorded[head] == fed.value(head))
        ++head;
    // Of the ten packets fed before the disk filled, up to two may be lost with the piece that
    // could not be written.
    EXPECT_GE(head, 8);
    const qsizetype tail = recorded.size() - head;
    EXPECT_GE(tail, 5);
    // 30 packets were fed. With 17 recorded and a head of 9, the tail is 8 and must equal packets
    // 22 to 29, so once recording is back nothing more is lost.
    EXPECT_EQ(recorded.mid(head), fed.mid(fed.size() - tail));
    QString error;
    const auto gate = RecordingDatabase::open(db, false, &error)->open_location(u"Gate"_s, &error);
    ASSERT_TRUE(gate) << error.toStdString();
    const auto intervals = gate->intervals(0, {0, 0xffffffff}, &error);
    ASSERT_TRUE(intervals);
    EXPECT_EQ(intervals->size(), 2) << "the time the disk was full is a gap";
}

TEST_F(LiveVideoCtrlTest, TalkSendsTheMicrophoneAsMulawAndSaysOnceWhenThereIsNone)
{
    VideoServer *server = add({u"Door"_s, 0, "mp4v", QSize(96, 64), 1, u"admin"_s, u"pw"_s, {}});
    auto ctrl = make_ctrl(server);
    ctrl->start_talk();
    ASSERT_TRUE(ctrl->talking());
    ASSERT_TRUE(microphone_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->talk_count() == 1; }, wait_ms));
    microphone_(QByteArray(1600, '\0')); // 100 ms of silence, 800 samples
    microphone_(QByteArray(800, '\x10'));
    // Mu-law turns each 16-bit sample into one byte: 1600 bytes become 800 and 800 become 400,
    // 1200 in all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->talk_bytes() == 1200; }, wait_ms));
    ctrl->stop_talk();
    EXPECT_FALSE(ctrl->talking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->talk_count() == 0; }, wait_ms));

    auto mute = make_ctrl(server, false);
    QSignalSpy unavailable(mute.get(), &LiveVideoCtrl::talk_unavailable);
    mute->start_talk();
    mute->start_talk();
    EXPECT_FALSE(mute->talking());
    ASSERT_EQ(unavailable.size(), 1);
    EXPECT_EQ(unavailable.first().at(0).toString(), u"no microphone"_s);
}

} // namespace
} // namespace vestra
