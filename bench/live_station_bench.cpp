// The station's processor time with 16 doors on videoserver-sim: every door
// streams and records full time, one panel is live (decoding and painting
// its picture) and fifteen show still pictures renewed every 2.5 s. The
// streams are camera-like: the servers loop ten seconds of moving test
// pictures that the ffmpeg tool encoded (mp4v, a key frame a second; the
// live door at 2 Mbit/s, the others at 384 kbit/s). The reference is the
// same job done the way a per-camera recorder would do it: one `ffmpeg -re
// -c copy` per door writing its camera's stream to disk and one `ffmpeg
// -threads 1` decoding the live door's, for the same seconds, their processor
// time summed. Beside it, for comparison with earlier figures, the ffmpeg
// tool decoding alone, with one thread, the live door's stream as received in
// the same run. The live picture and the stills are painted at the panel's
// sizes, as the station shows them. Prints figures; never a pass/fail test.
//   live_station_bench [SECONDS] [WIDTHxHEIGHT] [RATE]
//   (default 60 s; the live door 704x480 at 25/s; the others 352x240 at 10/s)
#include "bench/bench_clip.h"
#include "doorparams/door_parameters.h"
#include "media/live/live_video_ctrl.h"
#include "media/live/live_video_view.h"
#include "media/present/silent_audio_output.h"
#include "station/door_capture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace vestra;
using namespace vestra::bench;

constexpr int doors = 16;
constexpr int live_kbit_per_s = 2000;
// The panel's live view and still picture, in pixels.
constexpr QSize view_size(206, 145);
constexpr QSize still_size(207, 125);

struct Door
{
    DoorParameters params;
    std::unique_ptr<LiveVideoCtrl> vita =
        std::make_unique<LiveVideoCtrl>(std::make_unique<SilentAudioOutput>());
    std::unique_ptr<LiveVideoCtrl> vita2 =
        std::make_unique<LiveVideoCtrl>(std::make_unique<SilentAudioOutput>());
    std::unique_ptr<DoorCapture> capture;
    std::unique_ptr<QLabel> still; // as the panel shows it
    qint64 packets = 0;
    int stills = 0;
};

quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Ten seconds of moving pictures with fine detail, as a camera would send them.
bool make_camera_clip(const QString &path, QSize size, int rate, int kbit_per_s)
{
    QProcess ffmpeg;
    ffmpeg.start(
        u"ffmpeg"_s,
        {u"-v"_s,   u"error"_s,
         u"-f"_s,   u"lavfi"_s,
         u"-i"_s,   u"testsrc2=size=%1x%2:rate=%3"_s.arg(size.width()).arg(size.height()).arg(rate),
         u"-t"_s,   u"10"_s,
         u"-c:v"_s, u"mpeg4"_s,
         u"-b:v"_s, u"%1k"_s.arg(kbit_per_s),
         u"-g"_s,   QString::number(rate),
         u"-bf"_s,  u"0"_s,
         u"-f"_s,   u"m4v"_s,
         u"-y"_s,   path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

// Processor time of this process in user space and in the kernel, in seconds.
std::pair<double, double> user_and_system_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) {
        return double(time.tv_sec) + time.tv_usec / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double seconds_of(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Processor time of the children that have ended and been waited for.
double children_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

// The per-camera recorder: one ffmpeg per door copying its camera's stream to
// disk at the stream's own pace, and one decoding the live door's, all at
// once for the given seconds. Their processor time summed; -1 when one failed.
double recorder_seconds(const std::vector<QString> &sources, int seconds, const QTemporaryDir &dir)
{
    const auto paced = [seconds](const QString &source) {
        return QStringList{u"-v"_s, u"error"_s, u"-re"_s, u"-stream_loop"_s,       u"-1"_s,
                           u"-i"_s, source,     u"-t"_s,  QString::number(seconds)};
    };
    std::vector<std::unique_ptr<QProcess>> tools;
    const double before = children_seconds();
    for (size_t i = 0; i < sources.size(); ++i) {
        tools.push_back(std::make_unique<QProcess>());
        tools.back()->start(u"ffmpeg"_s,
                            paced(sources[i])
                                + QStringList{u"-c"_s, u"copy"_s, u"-f"_s, u"m4v"_s, u"-y"_s,
                                              dir.filePath(u"recorded%1.m4v"_s.arg(i))});
    }
    tools.push_back(std::make_unique<QProcess>());
    tools.back()->start(u"ffmpeg"_s, QStringList{u"-threads"_s, u"1"_s} + paced(sources.front())
                                         + QStringList{u"-f"_s, u"null"_s, u"-"_s});
    bool done = true;
    for (const auto &tool : tools)
        done = tool->waitForFinished(seconds * 1000 + 60000)
               && tool->exitStatus() == QProcess::NormalExit && tool->exitCode() == 0 && done;
    return done ? children_seconds() - before : -1;
}

void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QStringList dims = argc > 2 ? QString::fromLatin1(argv[2]).split(u'x') : QStringList();
    const QSize live_size =
        dims.size() == 2 ? QSize(dims[0].toInt(), dims[1].toInt()) : QSize(704, 480);
    const int live_rate = argc > 3 ? std::max(1, atoi(argv[3])) : 25;

    QTemporaryDir dir;
    const QString live_clip = dir.filePath(u"live-source.m4v"_s);
    const QString other_clip = dir.filePath(u"other-source.m4v"_s);
    if (!make_camera_clip(live_clip, live_size, live_rate, live_kbit_per_s)
        || !make_camera_clip(other_clip, QSize(352, 240), 10, 384)) {
        std::fprintf(stderr, "cannot make the cameras' clips with the ffmpeg tool\n");
        return 1;
    }
    QProcess sim;
    sim.setStandardOutputFile(QProcess::nullDevice());
    sim.start(QCoreApplication::applicationDirPath() + u"/videoserver-sim"_s, {});
    if (!sim.waitForStarted()) {
        std::fprintf(stderr, "cannot start videoserver-sim beside the benchmark\n");
        return 1;
    }
    std::vector<Door> all(doors);
    for (int i = 0; i < doors; ++i) {
        const quint16 port = free_port();
        const int rate = i == 0 ? live_rate : 10;
        sim.write(u"add door%1 source=%2 rate=%3 port=%4\n"_s.arg(i + 1)
                      .arg(i == 0 ? live_clip : other_clip)
                      .arg(rate)
                      .arg(port)
                      .toUtf8());
        Door &door = all[size_t(i)];
        door.params.set_text(DoorSlot::location, u"door%1"_s.arg(i + 1));
        door.params.set_text(DoorSlot::video_ip, u"127.0.0.1"_s);
        door.params.set_text(DoorSlot::video_port, QString::number(port));
        door.params.set_text(DoorSlot::video_channel, u"1"_s);
        door.params.set_number(DoorSlot::fulltime_rec_enabled, 1);
        door.params.set_text(DoorSlot::fulltime_folder, dir.filePath(u"full%1"_s.arg(i + 1)));
        door.capture = std::make_unique<DoorCapture>(door.params, *door.vita, *door.vita2);
        QObject::connect(door.vita.get(), &LiveVideoCtrl::media_data,
                         [&door](qint64, const QByteArray &) { ++door.packets; });
        door.still = std::make_unique<QLabel>();
        door.still->setScaledContents(true);
        door.still->resize(still_size);
        door.still->show();
        door.capture->set_still_size(still_size);
        QObject::connect(door.capture.get(), &DoorCapture::still_changed, [&door] {
            ++door.stills;
            door.still->setPixmap(QPixmap::fromImage(door.capture->still()));
        });
    }
    sim.waitForBytesWritten();
    run_for(1000); // the servers listen
    for (Door &door : all)
        door.capture->set_up();
    // The live door's picture, painted as the panel shows it; its stream kept for ffmpeg.
    LiveVideoView view(*all[0].vita);
    view.resize(view_size);
    view.show();
    // The live door's stream for ffmpeg, copied into memory touched before the
    // run: a buffer growing as it goes would add its page faults to the figure.
    std::vector<char> elementary(size_t(seconds + 5) * live_kbit_per_s / 8 * 1000 * 2);
    size_t elementary_size = 0;
    bool keyed = false;
    QObject::connect(
        all[0].vita.get(), &LiveVideoCtrl::media_data, [&](qint64, const QByteArray &bytes) {
            const auto header = parse_packet_header(bytes);
            keyed = keyed || (header && header->key());
            if (!keyed || !header)
                return;
            const QByteArrayView payload =
                QByteArrayView(bytes).sliced(header->payload_offset(), header->payload_length());
            if (elementary.size() < elementary_size + size_t(payload.size()))
                elementary.resize(2 * (elementary_size + size_t(payload.size())));
            std::memcpy(elementary.data() + elementary_size, payload.data(),
                        size_t(payload.size()));
            elementary_size += size_t(payload.size());
        });
    all[0].capture->activate();
    for (int i = 1; i < doors; ++i)
        all[size_t(i)].capture->deactivate();
    run_for(2000); // every stream connected and past its first key frame

    for (Door &door : all)
        door.packets = door.stills = 0;
    elementary_size = 0;
    keyed = false;
    const qint64 pictures_before = all[0].vita->pictures_decoded();
    const double cpu_start = cpu_seconds();
    const auto [user_start, system_start] = user_and_system_seconds();
    QElapsedTimer wall;
    wall.start();
    run_for(seconds * 1000);
    const double station_cpu = cpu_seconds() - cpu_start;
    const auto [user_end, system_end] = user_and_system_seconds();
    const double station_wall = double(wall.elapsed()) / 1000;
    const qint64 pictures = all[0].vita->pictures_decoded() - pictures_before;
    for (Door &door : all)
        door.capture.reset();
    sim.write("quit\n");
    sim.closeWriteChannel();
    sim.waitForFinished(5000);

    qint64 packets = 0;
    int stills = 0;
    for (const Door &door : all) {
        packets += door.packets;
        stills += door.stills;
    }
    const QString stream = dir.filePath(u"live.m4v"_s);
    QFile out(stream);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(elementary.data(), qint64(elementary_size)) != qint64(elementary_size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(stream));
        return 1;
    }
    out.close();
    double ffmpeg_wall = 0;
    double ffmpeg_cpu = 0;
    const double loop = run_ffmpeg(ffmpeg_decode_args(stream, 1), &ffmpeg_wall, &ffmpeg_cpu);

    std::printf("doors: %d streaming and recording full time; door 1 live at %dx%d %d/s, "
                "15 at 352x240 10/s showing stills\n",
                doors, live_size.width(), live_size.height(), live_rate);
    std::printf("station: %.1f s wall, %.2f s processor time (%.0f%% of one core)\n", station_wall,
                station_cpu, 100 * station_cpu / station_wall);
    std::printf("  %.2f s in user space, %.2f s in the kernel\n", user_end - user_start,
                system_end - system_start);
    std::printf(
        "  packets received %lld (all doors), live pictures decoded %lld, stills shown %d\n",
        packets, pictures, stills);
    if (loop < 0) {
        std::printf("ffmpeg: could not run\n");
        return 0;
    }
    std::printf("ffmpeg -threads 1 decoding the live door's stream (%lld bytes, %.0f kbit/s): "
                "%.2f s processor time\n",
                qint64(elementary_size), double(elementary_size) * 8 / station_wall / 1000,
                ffmpeg_cpu);
    std::printf("ratio station / ffmpeg processor time: %.2f\n", station_cpu / ffmpeg_cpu);

    std::vector<QString> sources{live_clip};
    sources.resize(doors, other_clip);
    const double recorder = recorder_seconds(sources, seconds, dir);
    if (recorder < 0) {
        std::printf("per-camera recorder: could not run\n");
        return 0;
    }
    std::printf("per-camera recorder (%d x ffmpeg -re -c copy to disk, 1 x ffmpeg -threads 1 "
                "decoding the live door, %d s): %.2f s processor time\n",
                doors, seconds, recorder);
    std::printf("ratio station / per-camera recorder processor time: %.2f (goal: 0.5 or less)\n",
                station_cpu / recorder);
    return 0;
}
