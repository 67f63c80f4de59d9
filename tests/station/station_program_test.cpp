#include "doorparams/door_list.h"
#include "doorparams/para_file.h"
#include "media/recdb/database_layout.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "sim/videoserver/video_server_simulator.h"
#include "station/message/message_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int wait_ms = 30000; // only reached when something is broken

// A port nobody listens on at the moment.
quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Bytes waiting in a pipe.
int pending_bytes(int fd)
{
    int bytes = 0;
    ::ioctl(fd, FIONREAD, &bytes);
    return bytes;
}

// The station as a site runs it, with its standard output going into a pipe
// whose reader is open and never reads: one door on a simulated controller.
class StationProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sim.set_trace(false);
        controller = sim.add_controller(0, 1, {});
        ASSERT_NE(controller, 0);
        DoorParameters params = DoorParameters::new_file_defaults();
        params.set_text(DoorSlot::location, u"大門"_s);
        params.set_text(DoorSlot::video_ip, u"127.0.0.1"_s);
        params.set_text(DoorSlot::video_port, QString::number(free_port()));
        params.set_text(DoorSlot::reader_station, u"1"_s);
        params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
        params.set_text(DoorSlot::reader_port, QString::number(controller));
        configure_door(params);
        const QString door_file = dir.filePath(u"door.zel"_s);
        ASSERT_TRUE(para_write(door_file, params));
        ASSERT_TRUE(
            write_door_list(dir.filePath(QString::fromUtf16(kDoorListFileName)), {door_file}));

        const QByteArray fifo = dir.filePath(u"stdout"_s).toLocal8Bit();
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
#ifdef F_SETPIPE_SZ
        ::fcntl(reader, F_SETPIPE_SZ, 4096); // fills after a few dozen lines
#endif
        capacity = ::fcntl(reader, F_GETPIPE_SZ);
        ASSERT_GT(capacity, 0);

        message_port = free_port();
        station.setWorkingDirectory(dir.path());
        station.setStandardOutputFile(QString::fromLocal8Bit(fifo));
        station.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        station.setProcessEnvironment(env);
        station.start(
            QCoreApplication::applicationDirPath() + u"/vestra-m"_s,
            {u"--site"_s, dir.path(), u"--message-port"_s, QString::number(message_port)});
        ASSERT_TRUE(station.waitForStarted(wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.logged_in(controller); }, wait_ms));
    }
    // What a test adds to the door before the station starts.
    virtual void configure_door(DoorParameters &)
    {}

    void TearDown() override
    {
        station.kill();
        station.waitForFinished(wait_ms);
        if (reader >= 0)
            ::close(reader);
    }

    // An unknown card: one error beep and one line of standard output.
    bool refused_swipe()
    {
        const int beeps = sim.stats(controller)->error_beeps;
        ++card;
        return sim.send_card(controller, card, ReaderDirection::entry)
               && QTest::qWaitFor([&] { return sim.stats(controller)->error_beeps == beeps + 1; },
                                  wait_ms);
    }

    QByteArray drain()
    {
        QByteArray all;
        char chunk[4096];
        for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;)
            all.append(chunk, n);
        return all;
    }

    QTemporaryDir dir;
    CardReaderSimulator sim;
    quint16 controller = 0;
    quint16 message_port = 0;
    int reader = -1;
    int capacity = 0;
    std::uint32_t card = 0x00010000;
    QProcess station;
};

TEST_F(StationProgram, AStandardOutputNobodyReadsStopsNothing)
{
    // Swipes until the pipe is full, and more after that.
    int swipes = 0;
    while (pending_bytes(reader) < capacity - 100 && swipes < 1000) {
        ASSERT_TRUE(refused_swipe()) << "swipe " << swipes << " got no answer";
        ++swipes;
    }
    ASSERT_GE(pending_bytes(reader), capacity - 100);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(refused_swipe()) << "the station stopped at a full standard output";

    // It polls and answers a remote client as before.
    const int polls = sim.stats(controller)->polls;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.stats(controller)->polls > polls + 1; }, wait_ms));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, message_port);
    ASSERT_TRUE(client.waitForConnected(wait_ms));
    client.write(encode_message(message_type::login, {u"0000000001"_s, u"x"_s, u"x"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() > 0; }, wait_ms));
    EXPECT_EQ(client.readAll(), QByteArray("@\r\n\x01\r\n0\r\n%"));

    // Once the pipe is read, the record goes on after a count of what it lost.
    const QByteArray before = drain();
    EXPECT_TRUE(before.endsWith('\n')) << "whole lines only";
    const QByteArray first_lines = "site folder: " + dir.path().toUtf8() + "\n0:";
    EXPECT_TRUE(before.startsWith(first_lines)) << before.left(80).constData();
    ASSERT_TRUE(refused_swipe());
    QByteArray after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after += drain();
            return after.contains(" 未登錄\n");
        },
        wait_ms));
    const QList<QByteArray> lines = after.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("-- ")
                && lines[0].endsWith(" lines dropped: the output was "
                                     "not being read --"))
        << lines[0].constData();
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("0:")) << after.constData();
}

TEST(StationProgramNewSite, ASystemStopEndsItWhileItsWelcomeIsShown)
{
    // A site without a door list: the station greets with a box of its own,
    // whose loop a stop must end too.
    QTemporaryDir site;
    ASSERT_TRUE(site.isValid());
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    station.setProcessEnvironment(env);
    station.start(QCoreApplication::applicationDirPath() + u"/vestra-m"_s,
                  {u"--site"_s, site.path(), u"--message-port"_s, QString::number(free_port())});
    ASSERT_TRUE(station.waitForStarted(wait_ms));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return station.canReadLine() || station.state() == QProcess::NotRunning; }, wait_ms));
    EXPECT_TRUE(station.readLine().startsWith("site folder: "));

    station.terminate();
    const bool ended = station.waitForFinished(wait_ms);
    if (!ended)
        station.kill();
    ASSERT_TRUE(ended) << "the station went on after SIGTERM";
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0);
    EXPECT_TRUE(station.readAll().contains("stop requested: closing the doors\n"));
}

// The door streams from a simulated camera and records full time.
class StationProgramRecording : public StationProgram
{
protected:
    void configure_door(DoorParameters &params) override
    {
        QString error;
        camera = video.add_server({u"Door"_s, 0, "mp4v", QSize(176, 144), 10, {}, {}, {}}, &error);
        ASSERT_TRUE(camera) << qPrintable(error);
        video.start();
        params.set_text(DoorSlot::video_port, QString::number(camera->port()));
        params.set_number(DoorSlot::fulltime_rec_enabled, 1);
        params.set_text(DoorSlot::fulltime_folder, dir.filePath(u"fulltime"_s));
    }

    // Files under a folder, by path.
    QStringList files_under(const QString &folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QString location() const { return location_folder(dir.filePath(u"fulltime/"_s), u"大門"_s); }

    VideoServerSimulator video;
    VideoServer *camera = nullptr;
};

TEST_F(StationProgramRecording, ASystemStopClosesTheDoorsAndFilesTheRecording)
{
    // The recording is being written in the work area.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList writing = files_under(work_area_path(location()));
            return !writing.isEmpty() && QFileInfo(writing.first()).size() > 0;
        },
        wait_ms));

    station.terminate(); // SIGTERM, as a service manager or a shutdown sends it
    ASSERT_TRUE(QTest::qWaitFor([&] { return station.state() == QProcess::NotRunning; }, wait_ms));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0);
    EXPECT_TRUE(drain().contains("stop requested: closing the doors\n"));

    // Nothing was left unfiled: the work area is empty and the clip is in the tree.
    EXPECT_EQ(files_under(work_area_path(location())), QStringList());
    const QStringList filed = files_under(location());
    EXPECT_TRUE(std::any_of(filed.begin(), filed.end(), [](const QString &path) {
        return QFileInfo(path).size() > 1000 && !path.contains(u"workarea"_s);
    })) << qPrintable(filed.join(u'\n'));
    // The door's connection was ended by the station, not left to time out.
    EXPECT_FALSE(sim.logged_in(controller));
}

} // namespace
} // namespace vestra
