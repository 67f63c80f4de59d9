#include "media/export/avi_encoders.h"
#include "media/export/avi_export.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace vestra {
namespace {

using testing::run_tool;
using testing::ToolRun;

constexpr int kPictureRate = 10;
constexpr int kPictures = 50; // 5 s
constexpr int kSoundRate = 16000;
constexpr int kAacFrameSamples = 1024;
constexpr quint32 kStart = 1'700'000'000; // local seconds

ToolRun ffmpeg(const QStringList &args)
{
    return run_tool(u"ffmpeg"_qs,
                    QStringList{u"-hide_banner"_qs, u"-loglevel"_qs, u"error"_qs} + args);
}

// The frames of an ADTS stream, each with its header, by the 13-bit length at
// bits 30..42 of the header.
QList<QByteArray> adts_frames(const QByteArray &stream)
{
    QList<QByteArray> frames;
    for (qsizetype at = 0; at + 7 <= stream.size();) {
        const auto byte = [&](int i) { return int(quint8(stream[at + i])); };
        const int length = (byte(3) & 0x03) << 11 | byte(4) << 3 | byte(5) >> 5;
        if (byte(0) != 0xff || length < 7)
            break;
        frames.append(stream.mid(at, length));
        at += length;
    }
    return frames;
}

// A clip with pictures and sound, both made by the ffmpeg tool: 5 s of grey
// JPEG pictures at 10 a second and a 440 Hz tone as AAC at 16 kHz, mono, one
// frame per packet with its format in the packet. Empty, or why it failed.
QString ffmpeg_sound_clip(const QString &path, int *sound_frames)
{
    QTemporaryDir dir;
    ToolRun run =
        ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"color=c=gray:s=64x48:r=%1"_qs.arg(kPictureRate),
                u"-frames:v"_qs, QString::number(kPictures), u"-f"_qs, u"image2"_qs,
                dir.filePath(u"f%03d.jpg"_qs)});
    if (run.exit_code != 0)
        return u"ffmpeg failed on the pictures: "_qs + QString::fromUtf8(run.err);
    run = ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                  u"sine=frequency=440:sample_rate=%1:duration=5"_qs.arg(kSoundRate), u"-ac"_qs,
                  u"1"_qs, u"-c:a"_qs, u"aac"_qs, u"-b:a"_qs, u"32k"_qs, u"-f"_qs, u"adts"_qs,
                  dir.filePath(u"s.aac"_qs)});
    if (run.exit_code != 0)
        return u"ffmpeg failed on the sound: "_qs + QString::fromUtf8(run.err);
    const QStringList names = QDir(dir.path()).entryList({u"f*.jpg"_qs}, QDir::Files, QDir::Name);
    const QList<QByteArray> sound = adts_frames(testing::read_bytes(dir.filePath(u"s.aac"_qs)));
    if (names.size() != kPictures || sound.size() < 70)
        return u"ffmpeg wrote %1 pictures and %2 sound frames"_qs.arg(names.size())
            .arg(sound.size());

    // Layout 2, video and audio; local stamps (byte 10 bit 5); in time order.
    QByteArray clip = testing::header_box(0, testing::layout_byte(2));
    const auto stamped = [&](const char *tag, qint64 ms, const QByteArray &extension,
                             const QByteArray &payload) {
        clip += testing::packet(tag, 0x00, 0x20, kStart + quint32(ms / 1000), quint16(ms % 1000),
                                extension, payload);
    };
    qsizetype next_sound = 0;
    for (int n = 0; n < kPictures; ++n) {
        const qint64 picture_ms = qint64(n) * 1000 / kPictureRate;
        stamped("jpeg", picture_ms, {}, testing::read_bytes(dir.filePath(names[n])));
        for (; next_sound < sound.size(); ++next_sound) {
            const qint64 sound_ms = next_sound * kAacFrameSamples * 1000 / kSoundRate;
            if (sound_ms >= picture_ms + 1000 / kPictureRate)
                break;
            // One frame of its own size, then the rate in 3 bytes and the channels.
            const QByteArray &frame = sound[next_sound];
            const QByteArray extension = QByteArray("\xc0\x01", 2) + testing::be(frame.size(), 2)
                                         + testing::be(kSoundRate, 3) + char(1);
            stamped("aac ", sound_ms, extension, frame);
        }
    }
    *sound_frames = int(next_sound); // those that fall within the pictures' 5 s
    testing::write_bytes(path, clip);
    return {};
}

struct StreamProbe
{
    QString codec;
    int sample_rate = 0;
    int packets = -1;
    int frames = -1;
    double duration = -1;
};

// What ffprobe reads of the file's first video and first audio stream.
std::pair<StreamProbe, StreamProbe> ffprobe_streams(const QString &path)
{
    const ToolRun run = run_tool(
        u"ffprobe"_qs,
        {u"-v"_qs, u"error"_qs, u"-count_frames"_qs, u"-count_packets"_qs, u"-show_entries"_qs,
         u"stream=codec_type,codec_name,sample_rate,nb_read_frames,nb_read_packets,duration"_qs,
         u"-of"_qs, u"json"_qs, path});
    std::pair<StreamProbe, StreamProbe> found;
    for (const QJsonValue &value : QJsonDocument::fromJson(run.out)[u"streams"_qs].toArray()) {
        const QJsonObject stream = value.toObject();
        const bool video = stream[u"codec_type"_qs].toString() == u"video"_qs;
        StreamProbe &probe = video ? found.first : found.second;
        probe.codec = stream[u"codec_name"_qs].toString();
        probe.sample_rate = stream[u"sample_rate"_qs].toString().toInt();
        probe.packets = stream[u"nb_read_packets"_qs].toString().toInt();
        probe.frames = stream[u"nb_read_frames"_qs].toString().toInt();
        probe.duration = stream[u"duration"_qs].toString().toDouble();
    }
    return found;
}

// The file's sound as ffmpeg decodes it: 16-bit mono samples at 16 kHz.
QList<qint16> decoded_sound(const QString &path)
{
    const ToolRun run =
        ffmpeg({u"-i"_qs, path, u"-map"_qs, u"0:a:0"_qs, u"-ac"_qs, u"1"_qs, u"-ar"_qs,
                QString::number(kSoundRate), u"-f"_qs, u"s16le"_qs, u"-"_qs});
    QList<qint16> samples(run.out.size() / 2);
    std::memcpy(samples.data(), run.out.constData(), size_t(samples.size()) * 2);
    return samples;
}

TEST(AviSound, RecordedSoundIsCopiedOrEncodedBesideThePictures)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"door.hgd"_qs);
    int sound_frames = 0;
    const QString why = ffmpeg_sound_clip(clip, &sound_frames);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    const struct
    {
        QString encoder;
        QString codec;
    } cases[] = {
        {QString(), u"aac"_qs}, {u"mp2"_qs, u"mp2"_qs}, {u"pcm_s16le"_qs, u"pcm_s16le"_qs}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codec.toStdString());
        const QString out = dir.filePath(c.codec + u".avi"_qs);
        AviExport job({clip}, std::numeric_limits<qint64>::min(),
                      std::numeric_limits<qint64>::max(), {}, c.encoder);
        ASSERT_TRUE(job.start(out)) << job.error().toStdString();
        while (job.step()) {
        }
        ASSERT_TRUE(job.finish()) << job.error().toStdString();

        const auto [video, audio] = ffprobe_streams(out);
        EXPECT_EQ(video.codec, u"mjpeg"_qs);
        EXPECT_EQ(video.frames, kPictures);
        EXPECT_NEAR(video.duration, 5.0, 0.11);
        EXPECT_EQ(audio.codec, c.codec);
        EXPECT_EQ(audio.sample_rate, kSoundRate);
        if (c.encoder.isEmpty()) {
            EXPECT_EQ(audio.packets, sound_frames); // every recorded frame, as it was
        }

        // The tone decodes again: about 5 s of it, and not silence.
        const QList<qint16> samples = decoded_sound(out);
        EXPECT_NEAR(double(samples.size()) / kSoundRate, 5.0, 0.2);
        const auto loudest =
            std::max_element(samples.begin(), samples.end(), [](qint16 a, qint16 b) {
                return std::abs(int(a)) < std::abs(int(b));
            });
        ASSERT_NE(loudest, samples.end());
        EXPECT_GT(std::abs(int(*loudest)), 2000); // the tone is at an eighth of full scale
    }
}

TEST(AviSound, AudioEncodersOfferedAreOnesAnAviFileCarries)
{
    const QList<AviEncoder> encoders = avi_audio_encoders();
    QStringList names;
    for (const AviEncoder &encoder : encoders)
        names.append(encoder.name);
    // FFmpeg's own PCM and MPEG audio layer 2 encoders are always built in.
    EXPECT_TRUE(names.contains(u"pcm_s16le"_qs));
    EXPECT_TRUE(names.contains(u"mp2"_qs));
    // Video encoders and codings AVI cannot hold are not offered.
    EXPECT_FALSE(names.contains(u"mjpeg"_qs));
    EXPECT_FALSE(names.contains(u"opus"_qs));
    EXPECT_FALSE(names.contains(u"libopus"_qs));
}

} // namespace
} // namespace vestra
