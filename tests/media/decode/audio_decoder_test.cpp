/*
 * Tests AudioDecoder with speech codecs, G.722.1 and AAC, looking at output size, rate, channels,
 * notices and errors. audio_header builds the packet header, and AAC input comes from libavcodec
 * through aac_tone or from the ffmpeg tool. Output is interleaved 16-bit PCM, so expected sizes
 * are samples times channels times two. A decoder keeps the output format its first sound set,
 * which is why some tests send differing packets through a single decoder.
 */
#include "media/decode/audio_codecs.h"
#include "media/decode/audio_decoder.h"
#include "tests/media/clip/ffmpeg_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <QtMath>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// A rate or channel count of 0 falls back to the codec's default. The last AudioLayout field
// becomes true only when a rate is given, so a test that wants a stored format must pass one.
PacketHeader audio_header(const char *tag, std::vector<int> sizes, int rate = 0, int channels = 0)
{
    PacketHeader header;
    header.codec = tag;
    header.stream = StreamKind::audio;
    const AudioDefaults defaults = codec_audio_defaults(tag);
    header.audio = AudioLayout{std::move(sizes), rate ? rate : defaults.rate,
                               channels ? channels : defaults.channels, rate != 0};
    return header;
}

struct SpeechCase
{
    const char *tag;
    QByteArray frame;
    int samples_per_frame;
};

class SpeechCodecs : public ::testing::TestWithParam<SpeechCase>
{};

TEST_P(SpeechCodecs, DecodesEveryFrameOfThePacket)
{
    const SpeechCase &c = GetParam();
    AudioDecoder decoder(c.tag);
    ASSERT_TRUE(decoder.is_open()) << qPrintable(decoder.error());
    const int size = int(c.frame.size());
    const QByteArray pcm =
        decoder.decode(audio_header(c.tag, {size, size, size}), c.frame.repeated(3));
    // Three frames must all come out: for 729A that is 3 * 80 samples * 2 bytes = 480.
    EXPECT_EQ(pcm.size(), 3 * c.samples_per_frame * 2) << qPrintable(decoder.error());
    EXPECT_EQ(decoder.rate(), 8000);
    EXPECT_EQ(decoder.channels(), 1);
    EXPECT_TRUE(decoder.notice().isEmpty());

    // A frame the payload does not hold in full is left out, not read past the end.
    const QByteArray short_pcm = decoder.decode(audio_header(c.tag, {size, size}),
                                                QByteArray(c.frame + c.frame.left(size - 1)));
    // Two sizes are announced, but the payload ends one byte before the second frame does, so only
    // the first frame's samples may come out.
    EXPECT_EQ(short_pcm.size(), c.samples_per_frame * 2);
}

INSTANTIATE_TEST_SUITE_P(Codecs, SpeechCodecs,
                         ::testing::Values(
                             // G.729: 10-byte frames of 10 ms.
                             SpeechCase{"729A", QByteArray(10, '\0'), 80},
                             // AMR-NB 4.75 kbit/s: a table-of-contents byte and 12 bytes, 20 ms.
                             SpeechCase{"GAMR", QByteArray(1, '\x04') + QByteArray(12, '\0'), 160},
                             SpeechCase{"SAMR", QByteArray(1, '\x04') + QByteArray(12, '\0'),
                                        160}));

TEST(AudioDecoder, G7221PlaysAsSilenceAndSaysSoOnce)
{
    AudioDecoder decoder("7221");
    ASSERT_TRUE(decoder.is_open());
    EXPECT_TRUE(decoder.notice().isEmpty());
    const QByteArray pcm = decoder.decode(audio_header("7221", {60, 60}), QByteArray(120, 'x'));
    // Two frames of 20 ms at 16000 Hz make 2 * 320 samples of two bytes, 1280 zero bytes in all.
    EXPECT_EQ(pcm, QByteArray(2 * 320 * 2, '\0'));
    const QString notice = decoder.notice();
    EXPECT_TRUE(notice.contains(u"silence"_s));
    // A packet of another rate plays its 20 ms in the format the sound began with.
    EXPECT_EQ(decoder.decode(audio_header("7221", {60}, 32000, 1), QByteArray(60, 'x')).size(),
              320 * 2);
    EXPECT_EQ(decoder.rate(), 16000);
    // The notice keeps its wording after more packets; it is neither repeated nor extended.
    EXPECT_EQ(decoder.notice(), notice);
}

TEST(AudioDecoder, RefusesPacketsWithARateOrChannelsTheCodecCannotHave)
{
    // For the first case, 20 ms at 16777215 Hz is about 335544 samples. Times 255 channels, 2
    // bytes and 255 frames, that is some 43 GB, so the check has to come before any buffer is
    // sized.
    const struct
    {
        const char *tag;
        int rate;
        int channels;
    } cases[] = {
        {"7221", 0xffffff, 255}, // would size 43 GB of silence
        {"7221", 16000, 2},      {"7221", 44100, 1}, {"729A", 16000, 1},
        {"GAMR", 8000, 2},       {"aac ", 12345, 1}, {"aac ", 48000, 9},
    };
    for (const auto &c : cases) {
        AudioDecoder decoder(c.tag);
        // The decoder opens from the tag alone. Rate and channels are known only once a packet
        // comes, so the refusal belongs to decode().
        ASSERT_TRUE(decoder.is_open()) << c.tag;
        const QByteArray pcm =
            decoder.decode(audio_header(c.tag, std::vector<int>(255, 1), c.rate, c.channels),
                           QByteArray(255, 'x'));
        EXPECT_TRUE(pcm.isEmpty()) << c.tag << ' ' << c.rate << ' ' << c.channels;
        EXPECT_TRUE(decoder.error().contains(u"refused"_s)) << qPrintable(decoder.error());
    }
}

// Raw AAC frames of a 1 kHz tone, made with FFmpeg's own encoder.
std::vector<QByteArray> aac_tone(int rate, int seconds)
{
    // The encoder hands out bare AAC frames; ADTS headers would be added by a muxer, and none is
    // used here.
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->sample_rate = rate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, 1);
    context->bit_rate = 64000;
    std::vector<QByteArray> frames;
    // An empty list tells the caller that encoding did not start; the test checks the frame count
    // before it uses the frames.
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return frames;
    }
    AVFrame *frame = av_frame_alloc();
    // The AAC encoder works on a fixed number of samples per frame, known only after avcodec_open2
    // has filled in frame_size.
    frame->nb_samples = context->frame_size;
    frame->format = context->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket *packet = av_packet_alloc();
    // One frame sent may yield no packet or several, so packets are taken until the encoder has
    // none ready. The bytes are copied before the unref lets go of them.
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            frames.emplace_back(reinterpret_cast<const char *>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    };
    // Steps by whole frames, so the tone may run a little past the asked length: 16000 samples
    // take 16 frames of 1024, which is 16384.
    for (int at = 0; at < rate * seconds; at += frame->nb_samples) {
        auto *samples = reinterpret_cast<float *>(frame->data[0]);
        for (int i = 0; i < frame->nb_samples; ++i)
            samples[i] = 0.5f * float(qSin(2 * M_PI * 1000 * (at + i) / rate));
        frame->pts = at;
        avcodec_send_frame(context, frame);
        drain();
    }
    // A null frame marks the end of input and makes the encoder give up the packets it still
    // holds; without it the last frames would be missing.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return frames;
}

TEST(AudioDecoder, DecodesRawAacFramesWithTheStoredFormat)
{
    const int rate = 16000;
    const std::vector<QByteArray> frames = aac_tone(rate, 1);
    ASSERT_GT(frames.size(), 10u);
    AudioDecoder decoder("aac ");
    QByteArray pcm;
    // Packs up to four frames into each packet; the last packet holds what is left over.
    for (std::size_t i = 0; i < frames.size(); i += 4) {
        std::vector<int> sizes;
        QByteArray payload;
        for (std::size_t j = i; j < std::min(frames.size(), i + 4); ++j) {
            sizes.push_back(int(frames[j].size()));
            payload += frames[j];
        }
        pcm += decoder.decode(audio_header("aac ", sizes, rate, 1), payload);
    }
    EXPECT_TRUE(decoder.error().isEmpty()) << qPrintable(decoder.error());
    EXPECT_EQ(decoder.rate(), rate);
    EXPECT_EQ(decoder.channels(), 1);
    // Each AAC-LC frame decodes to 1024 samples of two bytes, so this shows that no frame was lost
    // at packet borders or at the start.
    ASSERT_EQ(pcm.size(), qsizetype(frames.size()) * 1024 * 2);
    // The tone comes back: loud, and crossing zero about 2000 times a second.
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    double energy = 0;
    int crossings = 0;
    // Measures half a second starting at 0.25 s, samples 4000 to 11999, which keeps the encoder's
    // lead-in out of the figures.
    for (qsizetype i = rate / 4; i < rate / 4 + rate / 2; ++i) {
        energy += double(samples[i]) * samples[i];
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    }
    ASSERT_GT(count, rate * 3 / 4);
    // A sine of half scale has a root mean square of about 0.35 of full scale, so 0.2 leaves room
    // for coding loss but fails on silence or noise at a low level.
    EXPECT_GT(std::sqrt(energy / (rate / 2)), 0.2 * 32767);
    // A 1000 Hz tone crosses zero twice per period, which makes 1000 crossings in half a second. A
    // wrong output rate would move this number far off.
    EXPECT_NEAR(crossings, 1000, 30);
}

// Sound the ffmpeg tool made, in packets of four frames, decoded by one decoder.
struct SoundPiece
{
    int rate;
    int channels;
    bool adts;          // frames keep their ADTS headers
    bool stored_format; // the packets state the piece's own rate and channels
};

// Both pieces go to the same decoder in this order; the first one sets the output format that the
// second must be converted to.
struct FormatChange
{
    const char *what;
    SoundPiece first;
    SoundPiece second;
};

// Root mean square of the loudest channel over samples [from, to) of interleaved PCM.
double loudness(const QByteArray &pcm, int channels, qsizetype from, qsizetype to)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    // The caller's range may reach past the end of the sound, so it is cut to the samples present.
    to = std::min(to, pcm.size() / (2 * channels));
    double loudest = 0;
    // Channels are measured one by one, because a tone that sits in a single channel would be
    // thinned out by an average over silent ones.
    for (int c = 0; c < channels; ++c) {
        double energy = 0;
        for (qsizetype i = from; i < to; ++i)
            energy += double(samples[i * channels + c]) * samples[i * channels + c];
        // An empty range gives 0 / 1 = 0 instead of a division by zero, so missing sound counts as
        // silence.
        loudest = std::max(loudest, std::sqrt(energy / double(std::max<qsizetype>(to - from, 1))));
    }
    return loudest;
}

class AudioFormatChanges : public ::testing::TestWithParam<FormatChange>
{};

TEST_P(AudioFormatChanges, EveryFrameDecodesInTheFirstFormat)
{
    const FormatChange &c = GetParam();
    SCOPED_TRACE(c.what);
    AudioDecoder decoder("aac ");
    QByteArray pcm;
    // Zero means the first piece is not finished yet; its sample count marks where the second
    // piece begins in pcm.
    qsizetype first_samples = 0;
    double second_s = 0; // the second piece's length, at its own rate
    for (const SoundPiece &piece : {c.first, c.second}) {
        QString why;
        const QList<QByteArray> made =
            testing::ffmpeg_aac_frames(piece.rate, piece.channels, 1.0, 440, &why);
        ASSERT_FALSE(made.isEmpty()) << why.toStdString();
        // Packets that do not store their format take the first piece's.
        const SoundPiece &stated = piece.stored_format ? piece : c.first;
        for (qsizetype i = 0; i < made.size(); i += 4) {
            std::vector<int> sizes;
            QByteArray payload;
            for (const QByteArray &frame : made.mid(i, 4)) {
                // Raw frames carry no format of their own, so the decoder must rely on the packet
                // header. ADTS frames bring theirs along, even where the packet states another.
                const QByteArray stored = piece.adts ? frame : testing::without_adts(frame);
                sizes.push_back(int(stored.size()));
                payload += stored;
            }
            pcm +=
                decoder.decode(audio_header("aac ", sizes, stated.rate, stated.channels), payload);
        }
        if (first_samples == 0)
            first_samples = pcm.size() / (2 * c.first.channels);
        // Overwritten in each round, so the second piece's length is what remains. Sound of 8
        // frames at 8000 Hz lasts 1.024 s and has to fill 16384 samples at 16000 Hz.
        second_s = double(made.size()) * 1024 / piece.rate;
        EXPECT_TRUE(decoder.error().isEmpty()) << qPrintable(decoder.error());
    }
    EXPECT_EQ(decoder.rate(), c.first.rate);
    EXPECT_EQ(decoder.channels(), c.first.channels);
    // A whole number of sample groups is needed for the division below to be exact and for
    // channels to stay in step.
    ASSERT_EQ(pcm.size() % (2 * c.first.channels), 0);
    // The tolerance of 0.005 s is 80 samples at 16000 Hz, well under the 1024 samples that one
    // lost frame would cost.
    const qsizetype samples = pcm.size() / (2 * c.first.channels);
    // Every frame of the second piece is there, at the first piece's rate.
    EXPECT_NEAR(double(samples - first_samples) / c.first.rate, second_s, 0.005);
    // The tone (an eighth of full scale) goes on after the change.
    EXPECT_GT(loudness(pcm, c.first.channels, first_samples + c.first.rate / 4,
                       first_samples + c.first.rate * 3 / 4),
              1000);
}

// Each piece lists rate, channels, ADTS and stored format. Where the last flag is false, the
// packets state the first piece's format, and only the ADTS headers tell what the frames really
// hold.
INSTANTIATE_TEST_SUITE_P(
    Aac, AudioFormatChanges,
    ::testing::Values(
        FormatChange{"raw stereo, then raw mono", {16000, 2, false, true}, {16000, 1, false, true}},
        FormatChange{"ADTS stereo, then ADTS mono with the stereo stated",
                     {16000, 2, true, true},
                     {16000, 1, true, false}},
        FormatChange{"ADTS mono, then ADTS stereo", {16000, 1, true, true}, {16000, 2, true, true}},
        FormatChange{"raw 16 kHz, then raw 8 kHz", {16000, 1, false, true}, {8000, 1, false, true}},
        FormatChange{"ADTS 8 kHz, then ADTS 16 kHz with 8 kHz stated",
                     {8000, 1, true, true},
                     {16000, 1, true, false}}));

TEST(AudioDecoder, AacConfigurationNamesTheChannelsAsTheStandardDoes)
{
    // For 16000 Hz mono the bits are 00010 1000 0001 000, which is 0x14 0x08. With 7 or 8 channels
    // the configuration number is not the channel count, so it cannot simply be copied in.
    const struct
    {
        int rate;
        int channels;
        QByteArray config;
    } cases[] = {
        // object type 2 (5 bits), rate index (4), channel configuration (4), 3 zero bits
        {16000, 1, QByteArray("\x14\x08", 2)}, // index 8, configuration 1
        {48000, 2, QByteArray("\x11\x90", 2)}, // index 3, configuration 2
        {44100, 6, QByteArray("\x12\x30", 2)}, // index 4, configuration 6
        {48000, 7, QByteArray("\x11\xd8", 2)}, // configuration 11: 6.1
        {48000, 8, QByteArray("\x11\xb8", 2)}, // configuration 7: 7.1, as ffmpeg writes it
    };
    for (const auto &c : cases)
        EXPECT_EQ(aac_config(c.rate, c.channels).toHex(), c.config.toHex()) << c.channels;
}

// The parameter is the channel count.
class RawAacChannels : public ::testing::TestWithParam<int>
{};

TEST_P(RawAacChannels, DecodeWithTheConfigurationTheyNeed)
{
    const int channels = GetParam();
    QString why;
    const QList<QByteArray> made = testing::ffmpeg_aac_frames(16000, channels, 0.5, 440, &why);
    ASSERT_FALSE(made.isEmpty()) << why.toStdString();
    AudioDecoder decoder("aac ");
    QByteArray pcm;
    for (const QByteArray &frame : made) {
        // With the ADTS header gone, the channel count in the packet header is all the decoder has
        // to set itself up with.
        const QByteArray raw = testing::without_adts(frame);
        pcm += decoder.decode(audio_header("aac ", {int(raw.size())}, 16000, channels), raw);
    }
    EXPECT_TRUE(decoder.error().isEmpty()) << qPrintable(decoder.error());
    EXPECT_EQ(decoder.channels(), channels);
    EXPECT_EQ(pcm.size(), qsizetype(made.size()) * 1024 * channels * 2);
    // Half a second at 16000 Hz is about 8000 samples, so 4000 to 7000 lies inside the tone. One
    // loud channel is enough, as the tool need not spread a mono source over every channel.
    EXPECT_GT(loudness(pcm, channels, 4000, 7000), 1000);
}

INSTANTIATE_TEST_SUITE_P(Aac, RawAacChannels, ::testing::Values(1, 2, 6, 8));

TEST(AudioDecoder, AacWithoutRateOrChannelsCannotStart)
{
    AudioDecoder decoder("aac ");
    // No rate or channels are passed, and the defaults for this tag do not provide a usable
    // format, so the decoder must report an error and not guess.
    EXPECT_TRUE(decoder.decode(audio_header("aac ", {10}), QByteArray(10, 'a')).isEmpty());
    EXPECT_FALSE(decoder.error().isEmpty());
}

} // namespace
} // namespace vestra
