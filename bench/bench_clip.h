#pragma once

// Shared by the video benchmarks: a synthetic mp4v clip with its video as an
// elementary stream beside it, and timed runs of the ffmpeg tool on that stream.
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace vestra::bench {

using Clock = std::chrono::steady_clock;
inline constexpr int clip_rate = 25; // pictures a second

double seconds_since(Clock::time_point start);

// Writes seconds of mp4v at clip_rate to clip_path (one key frame a second,
// stamps from a fixed time) and the same frames to stream_path. With repeats,
// the encoded seconds are written that many times over with stamps running
// on, so long clips cost no more encoding than short ones.
bool make_mp4v_clip(const QString &clip_path, const QString &stream_path, QSize size, int seconds,
                    int repeats = 1);

// The clip of a benchmark's command line, "[SECONDS] [WIDTHxHEIGHT]" (default
// 60 s of 704x480), made in dir: the clip and its elementary stream.
struct BenchClip
{
    int seconds = 60;
    QSize size{704, 480};
    QString clip;
    QString stream;
};
// Makes the clip and prints what it is; false (said on stderr) when it cannot.
bool make_bench_clip(int argc, char **argv, const QTemporaryDir &dir, BenchClip *clip);

// Processor time (user and system) this process has used, in seconds.
double cpu_seconds();

// The least wall and processor time of repeated rounds, in seconds.
struct BestTimes
{
    double wall = 1e9;
    double cpu = 1e9;
    void take(double wall_s, double cpu_s);
};
// Prints one row of a benchmark's table: what, then wall and processor ms.
void print_row(const QString &what, const BestTimes &times);

// The ffmpeg tool decoding the elementary stream to nothing and timing its
// loop; threads 0 leaves the tool its own choice, filter runs on the pictures.
QStringList ffmpeg_decode_args(const QString &stream, int threads, const QString &filter = {});
// Runs the tool on the arguments and keeps its loop's times when they are the
// least yet; false when it failed.
bool time_ffmpeg(const QStringList &args, BestTimes &times);

// Runs the ffmpeg tool; returns its decoding loop time (-benchmark rtime) in
// seconds, or -1, and fills the whole process time and, when asked, the
// processor time of its loop (-benchmark utime + stime).
double run_ffmpeg(const QStringList &args, double *wall, double *cpu = nullptr);

} // namespace vestra::bench
