#include "media/decode/audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <QtMath>

#include <gtest/gtest.h>

namespace vestra {
namespace {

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
    EXPECT_EQ(pcm.size(), 3 * c.samples_per_frame * 2) << qPrintable(decoder.error());
    EXPECT_EQ(decoder.rate(), 8000);
    EXPECT_EQ(decoder.channels(), 1);
    EXPECT_TRUE(decoder.notice().isEmpty());

    // A frame the payload does not hold in full is left out, not read past the end.
    const QByteArray short_pcm = decoder.decode(audio_header(c.tag, {size, size}),
                                                QByteArray(c.frame + c.frame.left(size - 1)));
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
    EXPECT_EQ(pcm, QByteArray(2 * 320 * 2, '\0'));
    const QString notice = decoder.notice();
    EXPECT_TRUE(notice.contains(u"silence"_qs));
    EXPECT_EQ(decoder.decode(audio_header("7221", {60}, 32000, 1), QByteArray(60, 'x')).size(),
              640 * 2);
    EXPECT_EQ(decoder.notice(), notice);
}

TEST(AudioDecoder, RefusesPacketsWithARateOrChannelsTheCodecCannotHave)
{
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
        ASSERT_TRUE(decoder.is_open()) << c.tag;
        const QByteArray pcm =
            decoder.decode(audio_header(c.tag, std::vector<int>(255, 1), c.rate, c.channels),
                           QByteArray(255, 'x'));
        EXPECT_TRUE(pcm.isEmpty()) << c.tag << ' ' << c.rate << ' ' << c.channels;
        EXPECT_TRUE(decoder.error().contains(u"refused"_qs)) << qPrintable(decoder.error());
    }
}

// Raw AAC frames of a 1 kHz tone, made with FFmpeg's own encoder.
std::vector<QByteArray> aac_tone(int rate, int seconds)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->sample_rate = rate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, 1);
    context->bit_rate = 64000;
    std::vector<QByteArray> frames;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return frames;
    }
    AVFrame *frame = av_frame_alloc();
    frame->nb_samples = context->frame_size;
    frame->format = context->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket *packet = av_packet_alloc();
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            frames.emplace_back(reinterpret_cast<const char *>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    };
    for (int at = 0; at < rate * seconds; at += frame->nb_samples) {
        auto *samples = reinterpret_cast<float *>(frame->data[0]);
        for (int i = 0; i < frame->nb_samples; ++i)
            samples[i] = 0.5f * float(qSin(2 * M_PI * 1000 * (at + i) / rate));
        frame->pts = at;
        avcodec_send_frame(context, frame);
        drain();
    }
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
    ASSERT_EQ(pcm.size(), qsizetype(frames.size()) * 1024 * 2);
    // The tone comes back: loud, and crossing zero about 2000 times a second.
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    double energy = 0;
    int crossings = 0;
    for (qsizetype i = rate / 4; i < rate / 4 + rate / 2; ++i) {
        energy += double(samples[i]) * samples[i];
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    }
    ASSERT_GT(count, rate * 3 / 4);
    EXPECT_GT(std::sqrt(energy / (rate / 2)), 0.2 * 32767);
    EXPECT_NEAR(crossings, 1000, 30);
}

TEST(AudioDecoder, AacWithoutRateOrChannelsCannotStart)
{
    AudioDecoder decoder("aac ");
    EXPECT_TRUE(decoder.decode(audio_header("aac ", {10}), QByteArray(10, 'a')).isEmpty());
    EXPECT_FALSE(decoder.error().isEmpty());
}

} // namespace
} // namespace vestra
