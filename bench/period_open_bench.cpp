// How long the playback control takes from opening to its first picture, for
// one large clip and for recording locations of a day, a month and a year of
// 10-minute files, against the ffmpeg tool opening the same frames to their
// first picture (`ffmpeg -v error -i STREAM -frames:v 1 -f null -`) in the
// same run; and how long a seek to a second of a 24-hour period takes.
// The first seek in a clip, which needs its seek points, is timed too: how
// long the call held the window's thread, and when its picture showed.
// Prints figures; never a pass/fail test.
//   period_open_bench [CLIP_MB]   (default 1024: the largest clip, in MB)
//
// The clips hold mp4v made by our encoder; ffmpeg cannot read our clip
// format, so it opens the same frames written beside each clip as an
// elementary stream of the same size. The locations are written from byte
// tables by the index encoders: one segment of continuous recording, every
// file a tiny picture a minute, so the year's index is whole and its files
// small.
#include "bench/bench_clip.h"
#include "media/clip/clip_writer.h"
#include "media/decode/video_encoder.h"
#include "media/playback/playback_ctrl.h"
#include "media/present/silent_audio_output.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/location_list.h"
#include "media/recdb/segment_index.h"
#include "media/recdb/segment_records.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace vestra;
using namespace vestra::bench;

constexpr int rounds = 3;
constexpr std::uint32_t file_seconds = 600;
constexpr int pictures_per_file = 10; // one a minute
const QString location = u"Year"_s;
// 2025-01-01 00:00:00, recorded with local stamps equal to UTC ones.
constexpr std::uint32_t first_second = 1735689600;

double ms_since(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The ffmpeg tool opening a file to its first picture: the whole process, in ms.
double ffmpeg_first_picture_ms(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-frames:v"_s, u"1"_s, u"-f"_s,
                               u"null"_s, u"-"_s});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return -1;
    return ms_since(timer);
}

// The control's first picture after opening: ticks of the pacing timer,
// driven directly, until a picture shows.
bool until_first_picture(PlaybackCtrl &ctrl)
{
    for (int tick = 0; tick < 1000 && ctrl.pictures_shown() == 0; ++tick)
        ctrl.tick();
    return ctrl.pictures_shown() > 0;
}

// Opening to the first picture, then the first seek (to the clip's middle),
// which needs the clip's seek points: how long the call held the thread and
// when its picture showed, the event loop turning meanwhile; all in ms.
struct ClipTimes
{
    double open_ms = -1;
    double seek_held_ms = -1;
    double seek_picture_ms = -1;
};
ClipTimes clip_times(const QString &clip)
{
    ClipTimes times;
    QElapsedTimer timer;
    timer.start();
    PlaybackCtrl ctrl(std::make_unique<SilentAudioOutput>());
    ctrl.set_zone_offset_s(0);
    if (ctrl.PlayFileName(clip) != playback_result::ok || ctrl.Playback() != playback_result::ok
        || !until_first_picture(ctrl))
        return times;
    times.open_ms = ms_since(timer);
    ctrl.Pause(); // only the seek shows pictures from here on
    const qint64 shown = ctrl.pictures_shown();
    timer.restart();
    ctrl.seek_to_ms((ctrl.start_ms() + ctrl.end_ms()) / 2);
    times.seek_held_ms = ms_since(timer);
    while (ctrl.pictures_shown() == shown && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    times.seek_picture_ms = ms_since(timer);
    return times;
}

// As the record player opens a door's folder: the database, its location,
// the segment, the interval list, then playback of the limited period.
double location_first_picture_ms(const QString &database)
{
    QElapsedTimer timer;
    timer.start();
    PlaybackCtrl ctrl(std::make_unique<SilentAudioOutput>());
    ctrl.set_zone_offset_s(0);
    QList<IntervalRow> intervals;
    if (ctrl.SetDatabasePath(database) != browse_result::ok
        || ctrl.SetLocation(location) != browse_result::ok
        || ctrl.CurrentSegment(0) != browse_result::ok
        || ctrl.GetTimeIntervalList(intervals) != browse_result::ok
        || ctrl.Playback() != playback_result::ok || !until_first_picture(ctrl))
        return -1;
    return ms_since(timer);
}

// Seeks to random seconds of the 24 hours starting at day_start, each
// showing its picture; the times in ms, sorted.
std::vector<double> seek_times_ms(const QString &database, std::uint32_t day_start, int seeks)
{
    std::vector<double> times;
    PlaybackCtrl ctrl(std::make_unique<SilentAudioOutput>());
    ctrl.set_zone_offset_s(0);
    if (ctrl.SetDatabasePath(database) != browse_result::ok
        || ctrl.SetLocation(location) != browse_result::ok
        || ctrl.CurrentSegment(0) != browse_result::ok
        || ctrl.SetLimitedPeriod({time_parts(day_start), time_parts(day_start + 86399)})
               != browse_result::ok
        || ctrl.Playback() != playback_result::ok)
        return times;
    QRandomGenerator random(7);
    for (int n = 0; n < seeks; ++n) {
        const qint64 second = day_start + random.bounded(86400);
        const qint64 shown = ctrl.pictures_shown();
        QElapsedTimer timer;
        timer.start();
        ctrl.seek_to_ms(second * 1000);
        const double ms = ms_since(timer);
        if (ctrl.pictures_shown() > shown)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// One small mp4v key frame, the picture of every packet of the locations.
QByteArray tiny_key_frame()
{
    VideoEncoder encoder("mp4v", QSize(64, 48), 1, 1);
    QImage grey(64, 48, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    const auto frame = encoder.encode(grey);
    return frame ? frame->data : QByteArray();
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A database with one location recording without a break for days, a file
// every 10 minutes, and beside it the elementary stream of its first file.
bool make_location(const QString &database, int days, const QByteArray &frame)
{
    const QString db = database + u'/';
    const QString folder = location_folder(db, location);
    const auto name = location_name_bytes(location);
    if (!name || !QDir().mkpath(folder)
        || !write_file(db + QString::fromUtf16(kLocationListName), encode_location_list({*name})))
        return false;
    const int files = days * 86400 / int(file_seconds);
    QList<ChainFile> chain;
    QString made_folder;
    for (int n = 0; n < files; ++n) {
        const std::uint32_t start = first_second + std::uint32_t(n) * file_seconds;
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc());
        RecordId id;
        id.a = 1;
        id.b = std::uint16_t(wall.date().year());
        id.c = std::uint8_t(wall.date().month());
        id.d = std::uint8_t(wall.date().day());
        id.e = std::uint16_t(wall.time().hour());
        id.g = std::uint16_t(start % 3600);
        const QString path = recorded_file_path(folder, location, id);
        const QString path_folder = path.left(path.lastIndexOf(u'/'));
        if (path_folder != made_folder && !QDir().mkpath(path_folder))
            return false;
        made_folder = path_folder;
        QByteArray clip = encode_clip_header(ClipHeader{1, 1, 0, {}});
        for (int p = 0; p < pictures_per_file; ++p) {
            PacketHeader header;
            header.codec = "mp4v";
            header.frame_type = 0;
            header.stamp = start + std::uint32_t(p) * file_seconds / pictures_per_file;
            clip += encode_packet(header, frame);
        }
        if (!write_file(path, clip))
            return false;
        if (n == 0) {
            QByteArray stream;
            for (int p = 0; p < pictures_per_file; ++p)
                stream += frame;
            if (!write_file(database + u".m4v"_s, stream))
                return false;
        }
        DssEntry entry;
        entry.continues = n > 0;
        entry.has_video = true;
        entry.video_coding = 1; // MPeg4
        entry.video_start = start;
        entry.video_end = start + file_seconds - 1;
        entry.id = id;
        if (chain.isEmpty() || chain.last().file.entries.size() == kDssMaxEntries) {
            if (!chain.isEmpty())
                chain.last().file.next = std::uint32_t(chain.size() + 1);
            chain.append(ChainFile{std::uint32_t(chain.size() + 1), DssFile{}});
        }
        chain.last().file.entries.append(entry);
    }
    for (const ChainFile &file : chain) {
        if (!write_file(segment_index_path(folder, location, 1, file.number),
                        encode_segment_index(file.file)))
            return false;
    }
    SegmentRecord record;
    record.number = 1;
    describe_segment(record, chain);
    return write_file(segment_records_path(folder, location), encode_segment_records({record}));
}

void print_figure(const char *what, double ours_ms, double ffmpeg_ms)
{
    std::printf("%-44s %9.1f %9.1f %7.2f\n", what, ours_ms, ffmpeg_ms,
                ffmpeg_ms > 0 ? ours_ms / ffmpeg_ms : 0.0);
}

void clip_figures(const QTemporaryDir &dir, int largest_mb)
{
    std::printf("\nOpen to first picture, one clip (704x480 mp4v, least of %d runs)\n", rounds);
    std::printf("%-44s %9s %9s %7s\n", "clip", "ours ms", "ffmpeg ms", "ratio");
    for (int mb : {largest_mb / 100, largest_mb / 10, largest_mb}) {
        if (mb < 1)
            continue;
        const QString clip = dir.filePath(u"clip%1.hgd"_s.arg(mb));
        const QString stream = dir.filePath(u"clip%1.m4v"_s.arg(mb));
        // Ten seconds encoded once, written over and over up to the size.
        if (!make_mp4v_clip(clip, stream, QSize(704, 480), 10, 1))
            return;
        const int repeats = int(std::max<qint64>(1, qint64(mb) * 1024 * 1024 / QFile(clip).size()));
        if (!make_mp4v_clip(clip, stream, QSize(704, 480), 10, repeats))
            return;
        double ours = 1e9;
        double theirs = 1e9;
        double seek_held = 1e9;
        double seek_picture = 1e9;
        for (int round = 0; round < rounds; ++round) {
            const ClipTimes times = clip_times(clip);
            ours = std::min(ours, times.open_ms);
            seek_held = std::min(seek_held, times.seek_held_ms);
            seek_picture = std::min(seek_picture, times.seek_picture_ms);
            theirs = std::min(theirs, ffmpeg_first_picture_ms(stream));
        }
        const QByteArray what = u"%1 MB clip"_s.arg(QFile(clip).size() / (1024 * 1024)).toUtf8();
        print_figure(what.constData(), ours, theirs);
        std::printf("%-44s %9.1f\n", "  then its first seek: the call held the thread", seek_held);
        std::printf("%-44s %9.1f\n", "  and its picture showed after", seek_picture);
        QFile::remove(clip);
        QFile::remove(stream);
    }
}

void location_figures(const QTemporaryDir &dir)
{
    const QByteArray frame = tiny_key_frame();
    if (frame.isEmpty()) {
        std::fprintf(stderr, "cannot encode the locations' picture\n");
        return;
    }
    std::printf("\nOpen to first picture, a location of 10-minute files (least of %d runs)\n",
                rounds);
    std::printf("%-44s %9s %9s %7s\n", "location", "ours ms", "ffmpeg ms", "ratio");
    QString year;
    for (const auto &[days, label] :
         {std::pair{1, "a day, 144 files"}, std::pair{30, "a month, 4 320 files"},
          std::pair{365, "a year, 52 560 files"}}) {
        const QString database = dir.filePath(u"days%1"_s.arg(days));
        QElapsedTimer made;
        made.start();
        if (!make_location(database, days, frame)) {
            std::fprintf(stderr, "cannot write the location of %d days\n", days);
            return;
        }
        std::fprintf(stderr, "(%s written in %.1f s)\n", label, ms_since(made) / 1000);
        double ours = 1e9;
        double theirs = 1e9;
        for (int round = 0; round < rounds; ++round) {
            ours = std::min(ours, location_first_picture_ms(database));
            theirs = std::min(theirs, ffmpeg_first_picture_ms(database + u".m4v"_s));
        }
        print_figure(label, ours, theirs);
        year = database;
    }

    constexpr int seeks = 50;
    const std::vector<double> times = seek_times_ms(year, first_second + 200 * 86400, seeks);
    if (times.empty()) {
        std::fprintf(stderr, "no seek showed a picture\n");
        return;
    }
    std::printf("\nSeek to a random second of a 24-hour period of the year's location\n");
    std::printf("%d seeks showing a picture: median %.2f ms, slowest %.2f ms (goal 100 ms)\n",
                int(times.size()), times[times.size() / 2], times.back());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int largest_mb = argc > 1 ? std::max(1, atoi(argv[1])) : 1024;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("Goal: at most 50 ms to the first picture, flat in size; ffmpeg is the whole "
                "process\nof `ffmpeg -v error -i STREAM -frames:v 1 -f null -` on the same "
                "frames.\n");
    location_figures(dir);
    clip_figures(dir, largest_mb);
    return 0;
}
