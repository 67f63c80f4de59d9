/*
 * Has the ffmpeg tool encode a sine tone into an ADTS file, then cuts that file into frames by the
 * length each header states. A frame can be stripped to raw AAC, and a list of frames can be
 * described by the extension bytes of an audio packet.
 */
#include "tests/media/clip/ffmpeg_sound.h"

#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace vestra::testing {

QList<QByteArray> adts_frames(const QByteArray &stream)
{
    // The 13-bit frame length lies at bits 30..42 of the header.
    QList<QByteArray> frames;
    for (qsizetype at = 0; at + 7 <= stream.size();) {
        const auto byte = [&](int i) { return int(quint8(stream[at + i])); };
        // The length counts the header too. Bytes 3 to 5 of 0x80, 0x2e, 0x7f give 0 + 368 + 3 =
        // 371.
        const int length = (byte(3) & 0x03) << 11 | byte(4) << 3 | byte(5) >> 5;
        // A length below 7 cannot hold the header, and a length of 0 would keep the loop in place
        // forever.
        if (byte(0) != 0xff || length < 7)
            break;
        frames.append(stream.mid(at, length));
        at += length;
    }
    return frames;
}

QByteArray without_adts(const QByteArray &frame)
{
    // Without protection_absent a 2-byte CRC follows the 7 header bytes.
    return frame.mid((quint8(frame[1]) & 0x01) ? 7 : 9);
}

QList<QByteArray> ffmpeg_aac_frames(int rate, int channels, double seconds, int frequency,
                                    QString *why)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"s.aac"_s);
    const ToolRun run = run_tool(
        u"ffmpeg"_s,
        {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
         u"sine=frequency=%1:sample_rate=%2:duration=%3"_s.arg(frequency).arg(rate).arg(seconds),
         u"-ac"_s, QString::number(channels), u"-c:a"_s, u"aac"_s, u"-b:a"_s,
         u"%1k"_s.arg(32 * channels), u"-f"_s, u"adts"_s, out});
    if (run.exit_code != 0) {
        *why = u"ffmpeg failed on the sound: "_s + QString::fromUtf8(run.err);
        return {};
    }
    // The file must be read before returning, since dir removes it when it goes out of scope.
    const QList<QByteArray> frames = adts_frames(read_bytes(out));
    if (frames.isEmpty())
        *why = u"ffmpeg wrote no ADTS frames"_s;
    return frames;
}

QByteArray sound_extension(const QList<QByteArray> &frames, int rate, int channels)
{
    // Bit 6: the rate and channels follow the sizes; every size given.
    QByteArray extension = QByteArray(1, char(0x40)) + char(frames.size());
    // The count has one byte and each size two, so callers must stay within 255 frames of at most
    // 65535 bytes.
    for (const QByteArray &frame : frames)
        extension += be(quint32(frame.size()), 2);
    extension += be(quint32(rate), 3) + char(channels);
    // Pads to a multiple of four: four frames give 2 + 8 + 4 = 14 bytes and get 2 more. The outer
    // % 4 adds nothing when the length already fits.
    extension.append(QByteArray((4 - extension.size() % 4) % 4, '\0'));
    return extension;
}

} // namespace vestra::testing
