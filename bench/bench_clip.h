#pragma once

// Shared by the video benchmarks: a synthetic mp4v clip with its video as an
// elementary stream beside it, and runs of the ffmpeg tool on that stream.
#include <QSize>
#include <QString>
#include <QStringList>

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

// Processor time (user and system) this process has used, in seconds.
double cpu_seconds();

// Runs the ffmpeg tool; returns its decoding loop time (-benchmark rtime) in
// seconds, or -1, and fills the whole process time and, when asked, the
// processor time of its loop (-benchmark utime + stime).
double run_ffmpeg(const QStringList &args, double *wall, double *cpu = nullptr);

} // namespace vestra::bench
