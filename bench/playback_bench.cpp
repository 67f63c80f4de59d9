// Playing an mp4v clip through the playback control as fast as it goes, to
// screen-ready pictures scaled into the view, against the ffmpeg tool decoding
// the same frames (the clip's video as an elementary stream) in the same run.
// Prints figures; never a pass/fail test.
//   playback_bench [SECONDS] [WIDTHxHEIGHT]   (default 60 704x480, 25 pictures/s)
#include "bench/bench_clip.h"
#include "media/playback/playback_ctrl.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace vestra;
using namespace vestra::bench;

class NoAudio : public AudioOutput
{
public:
    void play(const QByteArray &, int, int) override {}
    void stop() override {}
};

struct Run
{
    double wall = 1e9; // best of the rounds, seconds
    double cpu = 1e9;
    qint64 pictures = 0;
    void take(double wall_s, double cpu_s)
    {
        wall = std::min(wall, wall_s);
        cpu = std::min(cpu, cpu_s);
    }
};

// Plays the clip at speed "as fast as possible" into a view of the given size.
void play_clip(const QString &path, QSize view, Run &run)
{
    const auto start = Clock::now();
    const double cpu_start = cpu_seconds();
    PlaybackCtrl ctrl(std::make_unique<NoAudio>());
    ctrl.set_view_size(view);
    ctrl.PlaybackSpeed(eFreeGo);
    if (ctrl.PlayFileName(path) != playback_result::ok || ctrl.Playback() != playback_result::ok)
        return;
    while (ctrl.playing())
        ctrl.tick();
    run.take(seconds_since(start), cpu_seconds() - cpu_start);
    run.pictures = ctrl.pictures_shown();
}

void ffmpeg_run(const QStringList &args, Run &run)
{
    double wall = 0;
    double cpu = 0;
    const double loop = run_ffmpeg(args, &wall, &cpu);
    if (loop >= 0)
        run.take(loop, cpu);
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
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QStringList dims = argc > 2 ? QString::fromLatin1(argv[2]).split(u'x') : QStringList();
    const QSize size = dims.size() == 2 ? QSize(dims[0].toInt(), dims[1].toInt()) : QSize(704, 480);
    // The replayer's player at its start-up size (4825 x 3770 twips), and the clip's own size.
    const QSize player(322, 251);
    const QSize fitted = size.scaled(player, Qt::KeepAspectRatio);

    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("bench.hgd"));
    const QString stream = dir.filePath(QStringLiteral("bench.m4v"));
    if (!make_mp4v_clip(clip, stream, size, seconds)) {
        std::fprintf(stderr, "cannot make the clip\n");
        return 1;
    }
    std::printf("clip: %d s of %dx%d mp4v at %d/s, %lld bytes\n", seconds, size.width(),
                size.height(), clip_rate, qint64(QFile(clip).size()));

    const QStringList decode_only = {QStringLiteral("-hide_banner"),
                                     QStringLiteral("-benchmark"),
                                     QStringLiteral("-threads"),
                                     QStringLiteral("1"),
                                     QStringLiteral("-f"),
                                     QStringLiteral("m4v"),
                                     QStringLiteral("-i"),
                                     stream,
                                     QStringLiteral("-f"),
                                     QStringLiteral("null"),
                                     QStringLiteral("-")};
    QStringList scaled = decode_only;
    scaled.insert(scaled.size() - 3, QStringLiteral("-vf"));
    scaled.insert(scaled.size() - 3, QStringLiteral("scale=%1:%2:flags=bilinear,format=bgra")
                                         .arg(fitted.width())
                                         .arg(fitted.height()));

    Run ours_player, ours_full, ff_decode, ff_scaled;
    for (int round = 0; round < 3; ++round) {
        play_clip(clip, player, ours_player);
        play_clip(clip, size, ours_full);
        ffmpeg_run(decode_only, ff_decode);
        ffmpeg_run(scaled, ff_scaled);
    }
    // Processor time is what the ratios use: wall time swings on a shared machine.
    std::printf("%-62s %9s %9s\n", "best of 3", "wall ms", "cpu ms");
    const auto row = [](const QString &what, const Run &run) {
        std::printf("%-62s %9.1f %9.1f\n", qPrintable(what), run.wall * 1000, run.cpu * 1000);
    };
    row(u"ours, %1 pictures into a %2 view"_qs.arg(ours_player.pictures).arg(size_text(player)),
        ours_player);
    row(u"ours, %1 pictures into a %2 view"_qs.arg(ours_full.pictures).arg(size_text(size)),
        ours_full);
    row(u"ffmpeg -threads 1 -i ... -f null - (loop)"_qs, ff_decode);
    row(u"ffmpeg -threads 1 ... scale=%1,format=bgra -f null - (loop)"_qs.arg(size_text(fitted)),
        ff_scaled);
    std::printf("ours (%s view) / ffmpeg decode only, cpu:       %.3f\n",
                qPrintable(size_text(player)), ours_player.cpu / ff_decode.cpu);
    std::printf("ours (%s view) / ffmpeg decode only, cpu:       %.3f\n",
                qPrintable(size_text(size)), ours_full.cpu / ff_decode.cpu);
    std::printf("ours (%s view) / ffmpeg decode and scale, cpu:  %.3f\n",
                qPrintable(size_text(player)), ours_player.cpu / ff_scaled.cpu);
    return 0;
}
