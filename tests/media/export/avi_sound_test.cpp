#include "media/export/avi_encoders.h"
#include "media/export/avi_export.h"
#include "media/recdb/location_writer.h"
#include "tests/media/clip/clip_bytes.h"
#include "tests/media/clip/ffmpeg_sound.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

using namespace Qt::StringLiterals;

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
    return run_tool(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s} + args);
}

// Grey JPEG pictures of 64 x 48 that the ffmpeg tool makes. Empty, with why set, when it failed.
QList<QByteArray> ffmpeg_pictures(int count, QString *why)
{
    QTemporaryDir dir;
    const ToolRun run =
        ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=gray:s=64x48:r=%1"_s.arg(kPictureRate),
                u"-frames:v"_s, QString::number(count), u"-f"_s, u"image2"_s,
                dir.filePath(u"f%03d.jpg"_s)});
    const QStringList names = QDir(dir.path()).entryList({u"f*.jpg"_s}, QDir::Files, QDir::Name);
    if (run.exit_code != 0 || names.size() != count) {
        *why = u"ffmpeg failed on the pictures: "_s + QString::fromUtf8(run.err);
        return {};
    }
    QList<QByteArray> pictures;
    for (const QString &name : names)
        pictures.append(testing::read_bytes(dir.filePath(name)));
    return pictures;
}

// A clip of layout 2 with local stamps, its packets laid out field by field
// and put in time order (pictures first at equal times).
class ClipLayout
{
public:
    // Pictures at kPictureRate a second from from_ms on.
    void pictures(qint64 from_ms, const QList<QByteArray> &jpegs)
    {
        for (qsizetype n = 0; n < jpegs.size(); ++n)
            add(from_ms + n * 1000 / kPictureRate, "jpeg", {}, jpegs[n]);
    }
    // Sound frames of frame_ms each from from_ms on, per_packet to a packet
    // that states rate and channels.
    void sound(const char *tag, qint64 from_ms, const QList<QByteArray> &frames, double frame_ms,
               int rate, int channels, int per_packet = 1)
    {
        for (qsizetype i = 0; i < frames.size(); i += per_packet) {
            const QList<QByteArray> group = frames.mid(i, per_packet);
            add(from_ms + qint64(double(i) * frame_ms), tag,
                testing::sound_extension(group, rate, channels), group.join());
        }
    }
    QByteArray header() const { return testing::header_box(0, testing::layout_byte(2)); }
    QList<QByteArray> packets() const
    {
        QList<QByteArray> in_order;
        for (const auto &[key, bytes] : packets_)
            in_order.append(bytes);
        return in_order;
    }
    QByteArray bytes() const { return header() + packets().join(); }

private:
    void add(qint64 ms, const char *tag, const QByteArray &extension, const QByteArray &payload)
    {
        const bool picture = QByteArrayView(tag) == "jpeg";
        packets_.emplace(std::tuple{ms, picture ? 0 : 1, packets_.size()},
                         testing::packet(tag, 0x00, 0x20, kStart + quint32(ms / 1000),
                                         quint16(ms % 1000), extension, payload));
    }
    std::map<std::tuple<qint64, int, std::size_t>, QByteArray> packets_;
};

// The AAC frame of a tone at kSoundRate in which second s falls.
qsizetype frame_at(double s)
{
    return qsizetype(s * kSoundRate / kAacFrameSamples);
}

// The frames of a tone at kSoundRate, cut to whole frames from from_s to to_s of it.
QList<QByteArray> tone_frames(const QList<QByteArray> &frames, double from_s, double to_s)
{
    return frames.mid(frame_at(from_s), frame_at(to_s) - frame_at(from_s));
}

constexpr double kAacFrameMs = 1000.0 * kAacFrameSamples / kSoundRate;

// A clip with pictures and sound, both made by the ffmpeg tool: 5 s of grey
// JPEG pictures at 10 a second and a 440 Hz tone as AAC at 16 kHz, mono, one
// frame per packet with its format in the packet. Empty, or why it failed.
QString ffmpeg_sound_clip(const QString &path, int *sound_frames)
{
    QString why;
    const QList<QByteArray> pictures = ffmpeg_pictures(kPictures, &why);
    const QList<QByteArray> sound = testing::ffmpeg_aac_frames(kSoundRate, 1, 5, 440, &why);
    if (pictures.isEmpty() || sound.size() < 70)
        return why;
    // The frames that fall within the pictures' 5 s.
    const QList<QByteArray> kept = tone_frames(sound, 0, 5.0 + 1.0 / kPictureRate);
    ClipLayout clip;
    clip.pictures(0, pictures);
    clip.sound("aac ", 0, kept, kAacFrameMs, kSoundRate, 1);
    *sound_frames = int(kept.size());
    testing::write_bytes(path, clip.bytes());
    return {};
}

struct StreamProbe
{
    QString codec;
    int sample_rate = 0;
    int channels = 0;
    int packets = -1;
    int frames = -1;
    double duration = -1;
};

// What ffprobe reads of the file's first video and first audio stream.
std::pair<StreamProbe, StreamProbe> ffprobe_streams(const QString &path)
{
    const ToolRun run =
        run_tool(u"ffprobe"_s,
                 {u"-v"_s, u"error"_s, u"-count_frames"_s, u"-count_packets"_s, u"-show_entries"_s,
                  u"stream=codec_type,codec_name,sample_rate,channels,nb_read_frames,"
                  "nb_read_packets,duration"_s,
                  u"-of"_s, u"json"_s, path});
    std::pair<StreamProbe, StreamProbe> found;
    for (const QJsonValue &value : QJsonDocument::fromJson(run.out)[u"streams"_s].toArray()) {
        const QJsonObject stream = value.toObject();
        const bool video = stream[u"codec_type"_s].toString() == u"video"_s;
        StreamProbe &probe = video ? found.first : found.second;
        probe.codec = stream[u"codec_name"_s].toString();
        probe.sample_rate = stream[u"sample_rate"_s].toString().toInt();
        probe.channels = stream[u"channels"_s].toInt();
        probe.packets = stream[u"nb_read_packets"_s].toString().toInt();
        probe.frames = stream[u"nb_read_frames"_s].toString().toInt();
        probe.duration = stream[u"duration"_s].toString().toDouble();
    }
    return found;
}

// The times (s) of the sound's chunks that hold data, as ffprobe reads them.
QList<double> sound_packet_times(const QString &path)
{
    const ToolRun run = run_tool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a:0"_s,
                                                u"-show_entries"_s, u"packet=pts_time,size"_s,
                                                u"-of"_s, u"json"_s, path});
    QList<double> times;
    for (const QJsonValue &value : QJsonDocument::fromJson(run.out)[u"packets"_s].toArray()) {
        if (value[u"size"_s].toString().toInt() > 0)
            times.append(value[u"pts_time"_s].toString().toDouble());
    }
    return times;
}

// The file's sound as ffmpeg decodes it: 16-bit mono samples at 16 kHz.
QList<qint16> decoded_sound(const QString &path)
{
    const ToolRun run = ffmpeg({u"-i"_s, path, u"-map"_s, u"0:a:0"_s, u"-ac"_s, u"1"_s, u"-ar"_s,
                                QString::number(kSoundRate), u"-f"_s, u"s16le"_s, u"-"_s});
    QList<qint16> samples(run.out.size() / 2);
    std::memcpy(samples.data(), run.out.constData(), size_t(samples.size()) * 2);
    return samples;
}

// The loudest sample between from_s and to_s of decoded sound.
int loudest(const QList<qint16> &samples, double from_s, double to_s)
{
    int most = 0;
    const qsizetype end = std::min(samples.size(), qsizetype(to_s * kSoundRate));
    for (qsizetype i = qsizetype(from_s * kSoundRate); i < end; ++i)
        most = std::max(most, std::abs(int(samples[i])));
    return most;
}

// When decoded sound first gets loud, in seconds; -1 when it never does.
double first_loud_s(const QList<qint16> &samples)
{
    const auto found = std::find_if(samples.begin(), samples.end(),
                                    [](qint16 sample) { return std::abs(int(sample)) > 500; });
    return found == samples.end() ? -1 : double(found - samples.begin()) / kSoundRate;
}

// Runs an export of clip to its end; empty, or why it failed.
QString export_clip(const QString &clip, const QString &out, const QString &audio_encoder)
{
    AviExport job({clip}, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                  {}, audio_encoder);
    if (!job.start(out))
        return job.error();
    while (job.step()) {
    }
    job.finish();
    return job.error();
}

TEST(AviSound, RecordedSoundIsCopiedOrEncodedBesideThePictures)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"door.hgd"_s);
    int sound_frames = 0;
    const QString why = ffmpeg_sound_clip(clip, &sound_frames);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    const struct
    {
        QString encoder;
        QString codec;
    } cases[] = {{QString(), u"aac"_s}, {u"mp2"_s, u"mp2"_s}, {u"pcm_s16le"_s, u"pcm_s16le"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codec.toStdString());
        const QString out = dir.filePath(c.codec + u".avi"_s);
        const QString failed = export_clip(clip, out, c.encoder);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        const auto [video, audio] = ffprobe_streams(out);
        EXPECT_EQ(video.codec, u"mjpeg"_s);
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
        EXPECT_GT(loudest(samples, 0, 5), 2000); // the tone is at an eighth of full scale
    }
}

TEST(AviSound, ExportedSoundLastsAsLongAsTheRecordedSound)
{
    QTemporaryDir dir;
    QString why;
    const QList<QByteArray> pictures = ffmpeg_pictures(kPictures, &why);
    const QList<QByteArray> tone = testing::ffmpeg_aac_frames(kSoundRate, 1, 5, 440, &why);
    ASSERT_FALSE(pictures.isEmpty() || tone.isEmpty()) << why.toStdString();
    // AMR-NB at 12.2 kbit/s: a table-of-contents byte (mode 7) and 31 bytes
    // of 20 ms, ten frames to a packet, as cameras send it.
    QList<QByteArray> amr;
    for (int i = 0; i < 250; ++i)
        amr.append(QByteArray(1, '\x3c') + QByteArray(31, char(0x11 * (i % 15))));

    // AAC is copied; AMR, which an AVI reader cannot time chunk by chunk, is
    // encoded as PCM.
    const struct
    {
        const char *tag;
        QList<QByteArray> frames;
        double frame_ms;
        int rate;
        int per_packet;
        QString codec;
    } cases[] = {
        {"aac ", tone_frames(tone, 0, 5), kAacFrameMs, kSoundRate, 4, u"aac"_s},
        {"GAMR", amr, 20, 8000, 10, u"pcm_s16le"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        ClipLayout layout;
        layout.pictures(0, pictures);
        layout.sound(c.tag, 0, c.frames, c.frame_ms, c.rate, 1, c.per_packet);
        const QString clip = dir.filePath(u"sound.hgd"_s);
        testing::write_bytes(clip, layout.bytes());
        const QString out = dir.filePath(c.codec + u".avi"_s);
        const QString failed = export_clip(clip, out, {});
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        const double recorded_s = double(c.frames.size()) * c.frame_ms / 1000;
        const auto [video, audio] = ffprobe_streams(out);
        EXPECT_EQ(audio.codec, c.codec);
        EXPECT_NEAR(double(decoded_sound(out).size()) / kSoundRate, recorded_s, 0.1);
        if (c.codec != u"aac"_s)
            continue; // ffprobe gives PCM in AVI no duration of its own
        EXPECT_NEAR(audio.duration, recorded_s, 0.5);
        // Every recorded frame, a frame's time apart.
        const QList<double> times = sound_packet_times(out);
        ASSERT_EQ(times.size(), c.frames.size());
        for (qsizetype i = 1; i < times.size(); ++i)
            ASSERT_NEAR(times[i] - times[i - 1], c.frame_ms / 1000, 0.001) << i;
    }
}

// The late clip: 8 s of pictures, and sound that starts 3 s after them and
// lacks 5 s to 6 s; then, after a pause of 5 s in the recording, 2 s more of
// both. Its sound in three pieces: when recorded, and which seconds of the tone.
struct SoundPiece
{
    qint64 recorded_ms;
    double tone_from_s;
    double tone_to_s;
};
constexpr SoundPiece kLatePieces[] = {{3'000, 3, 5}, {6'000, 6, 8}, {13'000, 8, 10}};
// Where the third piece lies in the file: the pause closed up to one picture
// time after the last picture, at 7.9 s.
constexpr double kAfterPause = 8.0;

QString late_sound_clip(const QString &path)
{
    QString why;
    const QList<QByteArray> pictures = ffmpeg_pictures(100, &why);
    const QList<QByteArray> tone = testing::ffmpeg_aac_frames(kSoundRate, 1, 10, 440, &why);
    if (pictures.isEmpty() || tone.isEmpty())
        return why;
    ClipLayout clip;
    clip.pictures(0, pictures.first(80));
    clip.pictures(13'000, pictures.mid(80));
    for (const SoundPiece &piece : kLatePieces)
        clip.sound("aac ", piece.recorded_ms, tone_frames(tone, piece.tone_from_s, piece.tone_to_s),
                   kAacFrameMs, kSoundRate, 1, 4);
    testing::write_bytes(path, clip.bytes());
    return {};
}

TEST(AviSound, SoundKeepsItsRecordedTimesWithSilenceBetween)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"late.hgd"_s);
    const QString why = late_sound_clip(clip);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    // Copied sound gets silent AAC frames where the recording has none.
    const struct
    {
        QString encoder;
        QString codec;
    } cases[] = {{QString(), u"aac"_s}, {u"pcm_s16le"_s, u"pcm_s16le"_s}, {u"mp2"_s, u"mp2"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codec.toStdString());
        const QString out = dir.filePath(c.codec + u".avi"_s);
        const QString failed = export_clip(clip, out, c.encoder);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        EXPECT_EQ(ffprobe_streams(out).second.codec, c.codec);
        const QList<qint16> samples = decoded_sound(out);
        EXPECT_LT(loudest(samples, 0, 2.85), 100);
        EXPECT_GT(loudest(samples, 3.2, 4.8), 2000);
        EXPECT_LT(loudest(samples, 5.15, 5.85), 100);
        EXPECT_GT(loudest(samples, 6.2, 7.8), 2000);
        EXPECT_GT(loudest(samples, kAfterPause + 0.2, kAfterPause + 1.8), 2000);
        // The sound ends with the last piece: no silence is added after it.
        EXPECT_NEAR(double(samples.size()) / kSoundRate, kAfterPause + 2, 0.2);
    }
}

TEST(AviSound, HgdtoolExportsTheLateSoundEncodedByName)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"late.hgd"_s);
    const QString why = late_sound_clip(clip);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QString out = dir.filePath(u"late.avi"_s);
    const ToolRun run = run_tool(u"" HGDTOOL_PATH ""_s,
                                 {u"export"_s, clip, out, u"--audio-codec"_s, u"pcm_s16le"_s});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(ffprobe_streams(out).second.codec, u"pcm_s16le"_s);
    // The sound starts 3 s into the file.
    EXPECT_NEAR(first_loud_s(decoded_sound(out)), 3.0, 0.1);
}

TEST(AviSound, SoundThatChangesFromStereoToMonoExportsWhole)
{
    QTemporaryDir dir;
    QString why;
    const QList<QByteArray> pictures = ffmpeg_pictures(60, &why);
    const QList<QByteArray> stereo = testing::ffmpeg_aac_frames(kSoundRate, 2, 3, 440, &why);
    const QList<QByteArray> mono = testing::ffmpeg_aac_frames(kSoundRate, 1, 3, 440, &why);
    ASSERT_FALSE(pictures.isEmpty() || stereo.isEmpty() || mono.isEmpty()) << why.toStdString();
    const auto raw = [](const QList<QByteArray> &frames) {
        QList<QByteArray> out;
        for (const QByteArray &frame : frames)
            out.append(testing::without_adts(frame));
        return out;
    };
    ClipLayout layout;
    layout.pictures(0, pictures);
    layout.sound("aac ", 0, raw(tone_frames(stereo, 0, 3)), kAacFrameMs, kSoundRate, 2, 4);
    layout.sound("aac ", 3'000, raw(tone_frames(mono, 0, 3)), kAacFrameMs, kSoundRate, 1, 4);
    const QString clip = dir.filePath(u"change.hgd"_s);
    testing::write_bytes(clip, layout.bytes());

    // Asked to copy, the export encodes instead: one format in the header
    // cannot hold both. An encoder named encodes as ever.
    const struct
    {
        QString asked;
        QString codec;
    } cases[] = {{QString(), u"pcm_s16le"_s}, {u"mp2"_s, u"mp2"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codec.toStdString());
        const QString out = dir.filePath(c.codec + u".avi"_s);
        const QString failed = export_clip(clip, out, c.asked);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        const auto [video, audio] = ffprobe_streams(out);
        EXPECT_EQ(video.frames, 60);
        EXPECT_EQ(audio.codec, c.codec);
        EXPECT_EQ(audio.channels, 2); // as the sound began
        const QList<qint16> samples = decoded_sound(out);
        EXPECT_NEAR(double(samples.size()) / kSoundRate, 6.0, 0.2);
        EXPECT_GT(loudest(samples, 0.2, 2.8), 2000);
        EXPECT_GT(loudest(samples, 3.2, 5.8), 1000);
    }
}

TEST(AviSound, CopiedSoundThatChangesAfterTheStartIsRefusedWithWhatWasWritten)
{
    // Two recorded files of stereo sound; the second grows mono sound once
    // the export has begun, as a recording in progress may.
    QTemporaryDir dir;
    QString why;
    const QList<QByteArray> pictures = ffmpeg_pictures(100, &why);
    const QList<QByteArray> stereo = testing::ffmpeg_aac_frames(kSoundRate, 2, 10, 440, &why);
    const QList<QByteArray> mono = testing::ffmpeg_aac_frames(kSoundRate, 1, 1, 440, &why);
    ASSERT_FALSE(pictures.isEmpty() || stereo.isEmpty() || mono.isEmpty()) << why.toStdString();
    const QStringList files{dir.filePath(u"first.hgd"_s), dir.filePath(u"second.hgd"_s)};
    ClipLayout first;
    first.pictures(0, pictures.first(80));
    first.sound("aac ", 0, tone_frames(stereo, 0, 8), kAacFrameMs, kSoundRate, 2, 4);
    testing::write_bytes(files[0], first.bytes());
    ClipLayout second;
    second.pictures(8'000, pictures.mid(80, 10));
    second.sound("aac ", 8'000, tone_frames(stereo, 8, 9), kAacFrameMs, kSoundRate, 2, 4);
    testing::write_bytes(files[1], second.bytes());

    const QString out = dir.filePath(u"grown.avi"_s);
    AviExport job(files, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    ASSERT_TRUE(job.start(out)) << job.error().toStdString();
    ClipLayout grown;
    grown.pictures(9'000, pictures.mid(90));
    grown.sound("aac ", 9'000, tone_frames(mono, 0, 1), kAacFrameMs, kSoundRate, 1, 4);
    testing::write_bytes(files[1], second.bytes() + grown.packets().join());
    while (job.step()) {
    }
    EXPECT_TRUE(job.error().contains(u"1 channels"_s)) << job.error().toStdString();
    job.finish();
    // What came before the change plays, stereo as its header says.
    const auto [video, audio] = ffprobe_streams(out);
    EXPECT_EQ(audio.codec, u"aac"_s);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_GE(video.frames, 80);
    EXPECT_LT(video.frames, 100);
}

TEST(AviSound, EightChannelAacIsCopiedAsSevenPointOne)
{
    QTemporaryDir dir;
    QString why;
    const QList<QByteArray> pictures = ffmpeg_pictures(20, &why);
    const QList<QByteArray> eight = testing::ffmpeg_aac_frames(kSoundRate, 8, 2, 440, &why);
    ASSERT_FALSE(pictures.isEmpty() || eight.isEmpty()) << why.toStdString();
    QList<QByteArray> raw;
    for (const QByteArray &frame : tone_frames(eight, 0, 2))
        raw.append(testing::without_adts(frame));
    ClipLayout layout;
    layout.pictures(0, pictures);
    layout.sound("aac ", 0, raw, kAacFrameMs, kSoundRate, 8, 2);
    const QString clip = dir.filePath(u"eight.hgd"_s);
    testing::write_bytes(clip, layout.bytes());
    const QString out = dir.filePath(u"eight.avi"_s);
    const QString failed = export_clip(clip, out, {});
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    const auto [video, audio] = ffprobe_streams(out);
    EXPECT_EQ(audio.codec, u"aac"_s);
    EXPECT_EQ(audio.channels, 8);
    EXPECT_EQ(audio.frames, raw.size()); // every frame decodes
    EXPECT_NEAR(double(decoded_sound(out).size()) / kSoundRate, 2.0, 0.2);
}

// A database location recorded from the late clip's packets.
class SoundDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString clip = dir.filePath(u"late.hgd"_s);
        const QString why = late_sound_clip(clip);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const QByteArray bytes = testing::read_bytes(clip);
        const auto header = parse_clip_header(bytes);
        ASSERT_TRUE(header);
        QString error;
        auto writer = LocationWriter::open(db(), u"Door"_s, 0, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        ASSERT_TRUE(writer->start(bytes.first(header->first_packet_offset()), &error));
        for (qint64 at = header->first_packet_offset(); at < bytes.size();) {
            const auto packet = parse_packet_header(QByteArrayView(bytes).sliced(at));
            ASSERT_TRUE(packet);
            ASSERT_TRUE(writer->add_packet(bytes.mid(at, packet->total_length()), &error))
                << error.toStdString();
            at += packet->total_length();
        }
        ASSERT_TRUE(writer->stop(&error)) << error.toStdString();
    }
    QString db() const { return dir.filePath(u"db"_s); }
    ToolRun recdb(const QStringList &args) const
    {
        return run_tool(u"" RECDB_TOOL_PATH ""_s, args);
    }
    QStringList export_args(const QString &out) const
    {
        const auto time = [](int s) {
            return QDateTime::fromSecsSinceEpoch(kStart + s, Qt::UTC)
                .toString(u"yyyy-MM-dd HH:mm:ss"_s);
        };
        return {u"export"_s, db(), u"Door"_s, time(0), time(20), out};
    }
    QTemporaryDir dir;
};

TEST_F(SoundDatabase, RecdbExportTakesAnAudioCodec)
{
    const struct
    {
        QStringList options;
        QString codec;
    } cases[] = {
        {{}, u"aac"_s},
        {{u"--audio-codec"_s, u"copy"_s}, u"aac"_s},
        {{u"--audio-codec"_s, u"mp2"_s}, u"mp2"_s},
        {{u"--audio-codec"_s, u"pcm_s16le"_s, u"--video-codec"_s, u"mjpeg"_s}, u"pcm_s16le"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const QString out = dir.filePath(u"out.avi"_s);
        const ToolRun run = recdb(export_args(out) + c.options);
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        const auto [video, audio] = ffprobe_streams(out);
        EXPECT_EQ(video.frames, 100);
        EXPECT_EQ(audio.codec, c.codec);
        EXPECT_NEAR(first_loud_s(decoded_sound(out)), 3.0, 0.1);
    }
}

TEST_F(SoundDatabase, AnAudioCodecThatCannotBeUsedIsRefused)
{
    const QString out = dir.filePath(u"refused.avi"_s);
    // Wrong arguments, like an encoder that cannot be used, end in one line on stderr.
    const struct
    {
        QStringList options;
        const char *named; // in that line
    } cases[] = {
        {{u"--audio-codec"_s, u"nonesuch"_s}, "nonesuch"},
        {{u"--audio-codec"_s, u"mjpeg"_s}, "mjpeg"}, // a video encoder
        {{u"--audio-codec"_s}, "wrong arguments"},
        {{u"--audio-codec"_s, u"mp2"_s, u"--audio-codec"_s, u"mp2"_s}, "wrong arguments"},
        {{u"--sound"_s, u"mp2"_s}, "wrong arguments"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const ToolRun hgdtool =
            run_tool(u"" HGDTOOL_PATH ""_s,
                     QStringList{u"export"_s, dir.filePath(u"late.hgd"_s), out} + c.options);
        const ToolRun recdb_run = recdb(export_args(out) + c.options);
        for (const ToolRun &run : {hgdtool, recdb_run}) {
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_TRUE(run.out.isEmpty());
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(AviSound, AudioEncodersOfferedAreOnesAnAviFileCarries)
{
    const QList<AviEncoder> encoders = avi_audio_encoders();
    QStringList names;
    for (const AviEncoder &encoder : encoders)
        names.append(encoder.name);
    // FFmpeg's own PCM and MPEG audio layer 2 encoders are always built in.
    EXPECT_TRUE(names.contains(u"pcm_s16le"_s));
    EXPECT_TRUE(names.contains(u"mp2"_s));
    // Video encoders and codings AVI cannot hold are not offered.
    EXPECT_FALSE(names.contains(u"mjpeg"_s));
    EXPECT_FALSE(names.contains(u"opus"_s));
    EXPECT_FALSE(names.contains(u"libopus"_s));

    // recdb lists them beside the video encoders.
    const ToolRun run = run_tool(u"" RECDB_TOOL_PATH ""_s, {u"avi-encoders"_s});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    QStringList listed;
    for (const QJsonValue &value : QJsonDocument::fromJson(run.out)[u"audio_encoders"_s].toArray())
        listed.append(value[u"name"_s].toString());
    EXPECT_EQ(listed, names);
}

} // namespace
} // namespace vestra
