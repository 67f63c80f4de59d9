/*
 * Checks the whole command line before touching the clip, then opens one reader and hands it to
 * the chosen command. The info command prints a scan of the clip, while packets and extract pull
 * packets from the reader until there are no more. The export command takes only the path from the
 * reader and leaves the work to an export job. Once the arguments are accepted, errors found here
 * go to stderr as one line and end with the same exit code.
 */
#include <QCoreApplication>
#include <QFile>

#include "common/program_options.h"
#include "media/clip/clip_reader.h"
#include "media/export/avi_export.h"
#include "tools/avi-export/export_run.h"
#include "tools/hgdtool/clip_json.h"

#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using namespace vestra;

// The same value that run_export() returns for a failed write, so scripts see one failure code for
// every command.
constexpr int exit_failure = 2;

const char usage[] =
    "usage: hgdtool info CLIP          one JSON object: layout, di_mask, kind, first_packet,\n"
    "                                  packets, start_ms, end_ms, seek_points\n"
    "       hgdtool packets CLIP       one JSON object per valid packet: offset, size (the\n"
    "                                  stored size field), codec, key, di, time_ms,\n"
    "                                  payload_offset, payload_len, and frames, rate, channels\n"
    "                                  for audio or motion for video\n"
    "       hgdtool extract CLIP OUT   the video payloads from the first key frame on, as an\n"
    "                                  elementary stream (-f m4v, h263 or mjpeg for ffmpeg)\n"
    "       hgdtool export CLIP OUT.avi [--video-codec NAME] [--audio-codec NAME]\n"
    "                                  the video and sound into an AVI file, as recorded\n"
    "                                  (copy, the default) or re-encoded (NAME from recdb\n"
    "                                  avi-encoders); one JSON object\n"
    "Times are local milliseconds. A clip that cannot be opened exits with 2.\n";

// Returns the exit code, so that a caller can report and leave in one statement.
int fail(const QString &why)
{
    std::fprintf(stderr, "hgdtool: %s\n", qPrintable(why));
    return exit_failure;
}

void print_line(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// Writes the payloads back to back with nothing between them. The output file is created or
// emptied before the first packet is read, so a clip without a key frame ends in an error and
// leaves an empty file.
int extract(ClipReader &reader, const QString &out_path)
{
    QFile out(out_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(u"cannot write %1: %2"_s.arg(out_path, out.errorString()));
    // Decoders need a key frame to start from.
    bool started = false;
    // Counts packets, not bytes; zero at the end means that no key frame was found.
    qint64 written = 0;
    while (auto packet = reader.next_packet()) {
        if (packet->header.stream != StreamKind::video)
            continue;
        // Stays true once set. For video packets in the order delta, key, delta, the first is
        // dropped and the other two are written.
        started = started || packet->header.key();
        if (!started)
            continue;
        const QByteArrayView payload = packet->payload();
        // A short write counts as a failure too, since the stream would have a gap.
        if (out.write(payload.data(), payload.size()) != payload.size())
            return fail(u"cannot write %1: %2"_s.arg(out_path, out.errorString()));
        ++written;
    }
    if (written == 0)
        return fail(u"%1 holds no decodable video"_s.arg(reader.path()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    ProgramOptions options(QStringLiteral("hgdtool"), QString::fromLatin1(usage),
                           ProgramOptions::Arguments::command);
    options.process(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = options.words();
    // With no words at all, value() gives an empty string instead of reading out of range, and the
    // empty command is then rejected as unknown.
    const QString command = args.value(0);
    // The counts include the command itself. Export options are parsed here only to see whether
    // they are valid, so a wrong one is rejected before the clip is opened.
    const bool known = (command == u"info" || command == u"packets") ? args.size() == 2
                       : command == u"extract"                       ? args.size() == 3
                       : command == u"export"
                           ? args.size() >= 3 && parse_export_codecs(args.mid(3)).has_value()
                           : false;
    if (!known)
        options.fail(QStringLiteral("wrong arguments"));

    ClipReader reader;
    if (!reader.open(args[1]))
        return fail(reader.error());
    if (command == u"info") {
        print_line(clip_info_json(reader, reader.scan()));
    } else if (command == u"packets") {
        // Each packet is printed as soon as it is read, so a long clip is not collected in memory.
        while (auto packet = reader.next_packet())
            print_line(packet_json(*packet, reader.time_ms(packet->header)));
    } else if (command == u"extract") {
        return extract(reader, args[2]);
    } else {
        // The argument check has already parsed these same words with success, so the result holds
        // a value.
        const ExportCodecs codecs = *parse_export_codecs(args.mid(3));
        // Comes before the job starts, so an unusable sound encoder ends the run before any export
        // work.
        if (const auto why = unusable_audio_codec(codecs))
            return fail(*why);
        // The widest range a qint64 can hold, so that the whole clip is exported whatever its
        // times are.
        AviExport job({reader.path()}, std::numeric_limits<qint64>::min(),
                      std::numeric_limits<qint64>::max(), codecs.video, codecs.audio);
        if (!job.start(args[2]))
            return fail(job.error());
        return run_export(job, args[2], "hgdtool");
    }
    return 0;
}
