// Records into a location for as long as it lives, printing a line after
// every committed file, so that a test can kill it in the middle of work.
#include "media/recdb/location_writer.h"
#include "tests/media/recdb/recording_fixtures.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 1;
    QString error;
    auto writer = vestra::LocationWriter::open(args[1], args[2], 0, &error);
    if (!writer || !writer->start(vestra::testing::clip_header(), &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    int reported = 0;
    // A key frame a second: the files rotate every 600 packets, which are
    // quickly written, so most of the time goes to committing and a kill often
    // lands in the middle of it.
    for (std::uint32_t t = args[3].toUInt();; ++t) {
        if (!writer->add_packet(vestra::testing::clip_packet("mp4v", t, 200), &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        if (writer->committed_count() != reported) {
            reported = writer->committed_count();
            std::printf("committed %d\n", reported);
            std::fflush(stdout);
        }
    }
}
