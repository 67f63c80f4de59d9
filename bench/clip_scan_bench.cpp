// Scan of a large clip against reading the whole file, in the same run.
// The clip is generated into a temporary folder with video packets sized like
// a 704x480 stream at 25 pictures per second: "mp4v" (a key frame of 40-56 KB
// once a second, 8-16 KB between) or "jpeg" (every picture 32-64 KB).
// Prints figures; never a pass/fail test.
//   clip_scan_bench [SIZE_MB] [mp4v|jpeg]   (default 1024 mp4v)
#include "media/clip/clip_reader.h"
#include "media/clip/clip_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

using namespace vestra;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool generate(const QString &path, qint64 target_bytes, bool jpeg, qint64 *packets)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    ClipWriter writer(&file);
    ClipHeader clip;
    clip.layout = 1;
    writer.write_header(clip);
    QRandomGenerator random(7);
    const QByteArray noise = [&] {
        QByteArray bytes(256 * 1024, '\0');
        for (char &byte : bytes)
            byte = char(random.generate());
        return bytes;
    }();
    PacketHeader header;
    header.codec = jpeg ? "jpeg" : "mp4v";
    header.motion[0] = MotionWindow{false, 10, {0, 0, 100, 100}};
    qint64 written = file.size();
    for (qint64 n = 0; written < target_bytes; ++n) {
        const bool key = jpeg || n % 25 == 0;
        header.frame_type = key ? 0 : 1;
        header.stamp = quint32(1700000000 + n / 25);
        header.milliseconds = int(n % 25 * 40);
        const int size = int(jpeg  ? 32000 + random.bounded(32000)
                             : key ? 40000 + random.bounded(16000)
                                   : 8000 + random.bounded(8000));
        const qsizetype at = random.bounded(int(noise.size() - size));
        if (!writer.write_packet(header, QByteArrayView(noise).sliced(at, size)))
            return false;
        written = file.pos();
        *packets = n + 1;
    }
    return true;
}

qint64 read_whole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QByteArray buffer(1 << 20, '\0');
    qint64 total = 0;
    quint8 check = 0;
    for (qint64 got; (got = file.read(buffer.data(), buffer.size())) > 0;) {
        total += got;
        check ^= quint8(buffer[got - 1]); // keep the reads from being optimised away
    }
    return total + (check & 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 size_mb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const bool jpeg = argc > 2 && QByteArray(argv[2]) == "jpeg";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.hgd"));
    qint64 packets = 0;
    auto start = Clock::now();
    if (size_mb <= 0 || !generate(path, size_mb << 20, jpeg, &packets)) {
        std::fprintf(stderr, "cannot generate %s\n", qPrintable(path));
        return 1;
    }
    std::printf("generated %lld MB of %s, %lld packets in %.2f s\n", size_mb,
                jpeg ? "jpeg" : "mp4v", packets, seconds_since(start));

    // Three rounds each, alternating, so neither side gets a warmer cache.
    double best_read = 1e9;
    double best_scan = 1e9;
    for (int round = 0; round < 3; ++round) {
        start = Clock::now();
        const qint64 bytes = read_whole(path);
        best_read = std::min(best_read, seconds_since(start));

        start = Clock::now();
        ClipReader reader;
        if (!reader.open(path, 0)) {
            std::fprintf(stderr, "%s\n", qPrintable(reader.error()));
            return 1;
        }
        const ClipScan scan = reader.scan();
        best_scan = std::min(best_scan, seconds_since(start));
        if (scan.packets != packets || bytes != QFile(path).size()) {
            std::fprintf(stderr, "scan saw %lld packets of %lld\n", scan.packets, packets);
            return 1;
        }
    }
    std::printf("read whole file: %8.1f ms  (%.0f MB/s)\n", best_read * 1000,
                double(size_mb) / best_read);
    std::printf("scan headers:    %8.1f ms  (%.0f packets/ms)\n", best_scan * 1000,
                double(packets) / (best_scan * 1000));
    std::printf("scan is %.1f times faster than the full read\n", best_read / best_scan);
    return 0;
}
