// Exporting recorded mp4v from a recording database into AVI as recorded
// (stream copy), against the ffmpeg tool copying the same frames from their
// elementary stream into AVI, in the same run. Prints figures; never a
// pass/fail test.
//   avi_export_bench [SECONDS]   (default 3600: one hour of 704x480 at 25 pictures/s)
#include "bench/bench_clip.h"
#include "media/clip/clip_reader.h"
#include "media/export/avi_export.h"
#include "media/recdb/location_writer.h"
#include "media/recdb/period_files.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using namespace vestra;
using namespace vestra::bench;

constexpr int kEncodedSeconds = 60; // encoded once, then repeated to the length asked

// Keeps the least wall and the least processor time apart, so the two figures may come from
// different rounds. Starting at 1e9 lets the first finished round replace them without a special
// case.
struct Run
{
    double wall = 1e9; // best of the rounds, seconds
    double cpu = 1e9;
    void take(double wall_s, double cpu_s)
    {
        wall = std::min(wall, wall_s);
        cpu = std::min(cpu, cpu_s);
    }
};

// Records the clip's packets into a location as the live control does, so the
// export reads the files the recorder rotates every 10 minutes.
bool make_database(const QString &clip_path, const QString &db)
{
    // Two handles on the same clip: the reader finds where the packets begin and walks them, while
    // the plain file yields the raw header bytes in front of the first packet, which the location
    // writer takes as they are.
    ClipReader reader;
    if (!reader.open(clip_path))
        return false;
    QFile clip(clip_path);
    if (!clip.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = clip.read(reader.header().first_packet_offset());
    QString error;
    auto writer = LocationWriter::open(db, u"Door"_s, 0, &error);
    if (!writer || !writer->start(header, &error))
        return false;
    while (auto packet = reader.next_packet()) {
        if (!writer->add_packet(packet->bytes, &error))
            return false;
    }
    // Stopping can fail too, so its result decides whether the database counts as made.
    return writer->stop(&error);
}

// Lists the paths of the recorded files. Each step yields nullopt when the one before it failed,
// so any failure ends as an empty list and the error text is dropped.
QStringList period_files(const QString &db)
{
    QString error;
    const auto database = RecordingDatabase::open(db, false, &error);
    const auto location = database ? database->open_location(u"Door"_s, &error) : std::nullopt;
    // 0xffffffff is the largest 32-bit value, and the packets' stamps are quint32, so the period
    // leaves none of them out.
    const auto files =
        location ? files_in_period(*location, Period{0, 0xffffffff}, &error) : std::nullopt;
    QStringList paths;
    for (const PeriodFile &file : files.value_or(QList<PeriodFile>()))
        paths.append(file.path);
    return paths;
}

// Exports the files with no time limits and returns the frame count, or -1 on failure. The times
// are taken after finish has succeeded, so a failed export leaves run as it was.
qint64 export_files(const QStringList &files, const QString &out, Run &run)
{
    // The clock starts before the job is built, so its setup and the closing of the AVI are part
    // of the figure.
    const auto start = Clock::now();
    const double cpu_start = cpu_seconds();
    AviExport job(files, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    if (!job.start(out))
        return -1;
    while (job.step()) {
    }
    if (!job.finish())
        return -1;
    run.take(seconds_since(start), cpu_seconds() - cpu_start);
    return job.frames();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when the application object is built, so it must be set first.
    // Offscreen needs no display; a platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Short or non-numeric lengths rise to 60, as atoi gives 0 for text. A length of 150 stays 150
    // here but makes 150 / 60 = 2 repeats, so 120 s are recorded and printed.
    const int seconds = argc > 1 ? std::max(kEncodedSeconds, atoi(argv[1])) : 3600;
    const QSize size(704, 480);

    // The folder and all in it are deleted when dir goes out of scope, so it has to outlive both
    // exports.
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"bench.hgd"_s);
    const QString stream = dir.filePath(u"bench.m4v"_s);
    const QString db = dir.filePath(u"db"_s);
    // The order matters: the database is recorded from the finished clip.
    if (!make_mp4v_clip(clip, stream, size, kEncodedSeconds, seconds / kEncodedSeconds)
        || !make_database(clip, db)) {
        std::fprintf(stderr, "cannot make the recording\n");
        return 1;
    }
    const QStringList files = period_files(db);
    std::printf("recording: %d s of %dx%d mp4v at %d/s in %lld files, %lld bytes\n",
                seconds / kEncodedSeconds * kEncodedSeconds, size.width(), size.height(), clip_rate,
                qint64(files.size()), qint64(QFile(stream).size()));

    const QString ours_out = dir.filePath(u"ours.avi"_s);
    const QString ffmpeg_out = dir.filePath(u"ffmpeg.avi"_s);
    // The bare stream has no container timestamps, so -r 25 before -i supplies the rate and has to
    // match clip_rate. -y lets the second round overwrite the first one's AVI, and -benchmark
    // prints the line run_ffmpeg parses.
    const QStringList ffmpeg_args = {
        u"-hide_banner"_s, u"-benchmark"_s, u"-y"_s, u"-r"_s,   u"25"_s, u"-f"_s,  u"m4v"_s,
        u"-i"_s,           stream,          u"-c"_s, u"copy"_s, u"-f"_s, u"avi"_s, ffmpeg_out};
    Run ours, ffmpeg_loop, ffmpeg_process;
    qint64 frames = 0;
    for (int round = 0; round < 2; ++round) {
        frames = export_files(files, ours_out, ours);
        double wall = 0;
        double cpu = 0;
        const double loop = run_ffmpeg(ffmpeg_args, &wall, &cpu);
        // The tool reports one processor figure, so both records get it; they differ in wall time,
        // its own loop against the whole process with startup.
        if (loop >= 0) {
            ffmpeg_loop.take(loop, cpu);
            ffmpeg_process.take(wall, cpu);
        }
    }
    std::printf("%-58s %9s %9s %11s\n", "best of 2", "wall ms", "cpu ms", "AVI bytes");
    std::printf(
        "%-58s %9.1f %9.1f %11lld\n",
        qPrintable(u"ours, %1 frames from %2 files, stream copy"_s.arg(frames).arg(files.size())),
        ours.wall * 1000, ours.cpu * 1000, qint64(QFile(ours_out).size()));
    std::printf("%-58s %9.1f %9.1f %11lld\n", "ffmpeg -r 25 -f m4v -i ... -c copy -f avi (loop)",
                ffmpeg_loop.wall * 1000, ffmpeg_loop.cpu * 1000, qint64(QFile(ffmpeg_out).size()));
    std::printf("%-58s %9.1f\n", "ffmpeg, whole process", ffmpeg_process.wall * 1000);
    // Above 1 means ours is faster: 300 ms for ffmpeg against 100 ms for ours prints 3.000.
    std::printf("speed, ours against ffmpeg's loop (ffmpeg time / ours), wall: %.3f  cpu: %.3f\n",
                ffmpeg_loop.wall / ours.wall, ffmpeg_loop.cpu / ours.cpu);
    return 0;
}
