// Playing an mp4v clip through the playback control as fast as it goes, to
// screen-ready pictures scaled into the view, against the ffmpeg tool decoding
// the same frames (the clip's video as an elementary stream) in the same run.
// Then plays it at 16 times real time on the control's own timer and real
// clock, as the programs do, and prints the speed achieved against real time.
// Prints figures; never a pass/fail test.
//   playback_bench [SECONDS] [WIDTHxHEIGHT]   (default 60 704x480, 25 pictures/s)
#include "bench/bench_clip.h"
#include "media/playback/playback_ctrl.h"
#include "media/present/silent_audio_output.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace vestra;
using namespace vestra::bench;

// Rounds of each run. The machine's other load moves single figures by
// several per cent, the tool's most: more rounds bring the least of each
// nearer its undisturbed figure, and the ratio within each round shows the spread.
constexpr int rounds = 5;

// Plays the clip at speed "as fast as possible" into a view of the given size;
// returns the pictures shown.
qint64 play_clip(const QString &path, QSize view, BestTimes &times)
{
    const auto start = Clock::now();
    const double cpu_start = cpu_seconds();
    PlaybackCtrl ctrl(std::make_unique<SilentAudioOutput>());
    ctrl.set_view_size(view);
    ctrl.PlaybackSpeed(eFreeGo);
    if (ctrl.PlayFileName(path) != playback_result::ok || ctrl.Playback() != playback_result::ok)
        return 0;
    while (ctrl.playing())
        ctrl.tick();
    times.take(seconds_since(start), cpu_seconds() - cpu_start);
    return ctrl.pictures_shown();
}

// Plays the clip at 16 times real time to its end, paced by the control's
// timer; the media time played per second of wall time, in times real time,
// and the processor time it took as a share of one core.
struct FastForward
{
    double speed = 0;
    double core_share = 0;
};
FastForward play_at_16x(const QString &path, QSize view)
{
    constexpr int speed = 16;
    PlaybackCtrl ctrl(std::make_unique<SilentAudioOutput>());
    ctrl.set_view_size(view);
    if (ctrl.PlaybackSpeed(speed) != playback_result::ok
        || ctrl.PlayFileName(path) != playback_result::ok)
        return {};
    QEventLoop loop;
    QObject::connect(&ctrl, &PlaybackCtrl::OnPlaybackStatus, &loop, [&loop](int code) {
        if (code == eStopPlay)
            loop.quit();
    });
    QElapsedTimer wall;
    wall.start();
    const double cpu_start = cpu_seconds();
    if (ctrl.Playback() != playback_result::ok)
        return {};
    loop.exec();
    const double wall_ms = double(wall.nsecsElapsed()) / 1e6;
    return {double(ctrl.end_ms() - ctrl.start_ms()) / wall_ms,
            (cpu_seconds() - cpu_start) * 1000 / wall_ms};
}

QString size_text(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    BenchClip clip;
    if (!make_bench_clip(argc, argv, dir, &clip))
        return 1;
    // The replayer's player at its start-up size (4825 x 3770 twips), and the clip's own size.
    const QSize player(322, 251);
    const QSize fitted = clip.size.scaled(player, Qt::KeepAspectRatio);
    const QStringList decode_only = ffmpeg_decode_args(clip.stream, 1);
    const QStringList scaled = ffmpeg_decode_args(
        clip.stream, 1,
        u"scale=%1:%2:flags=bilinear,format=bgra"_s.arg(fitted.width()).arg(fitted.height()));

    BestTimes ours_player, ours_full, ff_decode, ff_scaled;
    qint64 player_pictures = 0;
    qint64 full_pictures = 0;
    std::vector<double> round_ratios; // ours into the player / ffmpeg decoding, processor time
    for (int round = 0; round < rounds; ++round) {
        BestTimes ours_round, ff_round;
        player_pictures = play_clip(clip.clip, player, ours_round);
        full_pictures = play_clip(clip.clip, clip.size, ours_full);
        const bool decoded = time_ffmpeg(decode_only, ff_round);
        time_ffmpeg(scaled, ff_scaled);
        ours_player.take(ours_round.wall, ours_round.cpu);
        ff_decode.take(ff_round.wall, ff_round.cpu);
        if (player_pictures > 0 && decoded)
            round_ratios.push_back(ours_round.cpu / ff_round.cpu);
    }
    // Processor time is what the ratios use: wall time swings on a shared machine.
    std::printf("%-62s %9s %9s\n", qPrintable(u"best of %1"_s.arg(rounds)), "wall ms", "cpu ms");
    print_row(u"ours, %1 pictures into a %2 view"_s.arg(player_pictures).arg(size_text(player)),
              ours_player);
    print_row(u"ours, %1 pictures into a %2 view"_s.arg(full_pictures).arg(size_text(clip.size)),
              ours_full);
    print_row(u"ffmpeg -threads 1 -i ... -f null - (loop)"_s, ff_decode);
    print_row(
        u"ffmpeg -threads 1 ... scale=%1,format=bgra -f null - (loop)"_s.arg(size_text(fitted)),
        ff_scaled);
    const auto ratio = [](const char *what, QSize view, const BestTimes &ours,
                          const BestTimes &ffmpeg) {
        std::printf("ours (%s view) / ffmpeg %-17s cpu %.3f, wall %.3f\n",
                    qPrintable(size_text(view)), what, ours.cpu / ffmpeg.cpu,
                    ours.wall / ffmpeg.wall);
    };
    ratio("decode only:", player, ours_player, ff_decode);
    ratio("decode only:", clip.size, ours_full, ff_decode);
    ratio("decode and scale:", player, ours_player, ff_scaled);
    if (!round_ratios.empty()) {
        std::sort(round_ratios.begin(), round_ratios.end());
        std::printf("ours (%s view) / ffmpeg decode only, round by round: cpu median %.3f, "
                    "%.3f to %.3f\n",
                    qPrintable(size_text(player)), round_ratios[round_ratios.size() / 2],
                    round_ratios.front(), round_ratios.back());
    }

    // 16 times real time, as a guard scans a recording: the speed reached
    // (16.0 keeps real time) and what it costs.
    for (const QSize view : {player, clip.size}) {
        FastForward best;
        for (int round = 0; round < 3; ++round) {
            const FastForward run = play_at_16x(clip.clip, view);
            if (run.speed > best.speed)
                best = run;
        }
        std::printf("16x playback into a %s view, best of 3: %.2fx real time (%.3f of the 16x "
                    "asked), %.0f%% of one core\n",
                    qPrintable(size_text(view)), best.speed, best.speed / 16,
                    best.core_share * 100);
    }
    return 0;
}
