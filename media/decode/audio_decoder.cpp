/*
 * Turns packets into PCM in stages: decode() cuts the payload into coded frames by the packet's
 * frame sizes, the FFmpeg context decodes them, and append_frame() runs the result through a
 * resampler into one output format. The context is opened late, from the first packet that reaches
 * it, and again when a packet's rate or channels differ from those it was opened with. The
 * resampler is rebuilt apart from that, when a decoded frame's own format differs. Tag 7221
 * bypasses all of this and yields zeroed samples.
 */
#include "media/decode/audio_decoder.h"

#include "media/decode/audio_codecs.h"
#include "media/decode/ffmpeg_util.h"

#include <QDebug>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstring>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int g7221_frame_ms = 20;

struct SwrFree
{
    // swr_free() wants the address of the pointer and nulls it; here that is only the parameter's
    // copy.
    void operator()(SwrContext *context) const { swr_free(&context); }
};

} // namespace

struct AudioDecoder::Private
{
    QByteArray codec_tag;
    const AVCodec *codec = nullptr;
    CodecContextPtr context;
    int opened_rate = 0; // as the packet that opened the context stated them
    int opened_channels = 0;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    QString error;
    QString notice;
    // The output keeps the format of the first decoded sound, whatever the
    // recording changes to later, so whoever plays or encodes it sees one format.
    int rate = 0;
    int channels = 0;
    // Until this is set, open() may still overwrite rate and channels with what a packet states.
    bool output_fixed = false;
    // Converts frames of one input format; built again when the format changes.
    std::unique_ptr<SwrContext, SwrFree> resampler;
    int in_rate = 0;
    int in_format = AV_SAMPLE_FMT_NONE;
    AVChannelLayout in_layout{};
    bool silent = false;

    ~Private() { av_channel_layout_uninit(&in_layout); }

    // The first call decides; later ones change nothing. An AAC stream stated as 22050 Hz that
    // decodes to 44100 Hz is put out at 44100 Hz, since append_frame() passes the decoded frame's
    // figures.
    void fix_output(int output_rate, int output_channels)
    {
        if (output_fixed)
            return;
        rate = output_rate;
        channels = output_channels;
        output_fixed = true;
    }

    // Builds a context for the format the packet states. On failure no context remains, and
    // decode() tries again with the next packet.
    bool open(const PacketHeader &header, QByteArrayView first_frame)
    {
        opened_rate = header.audio ? header.audio->rate : 0;
        opened_channels = header.audio ? header.audio->channels : 0;
        if (opened_rate <= 0 || opened_channels <= 0) {
            error = u"packet gives no sample rate or channels"_s;
            return false;
        }
        // A provisional format, so rate() and channels() have an answer before any sound is
        // decoded; the first decoded frame may replace it.
        if (!output_fixed) {
            rate = opened_rate;
            channels = opened_channels;
        }
        context.reset(avcodec_alloc_context3(codec));
        context->sample_rate = opened_rate;
        av_channel_layout_default(&context->ch_layout, opened_channels);
        if (codec->id == AV_CODEC_ID_AAC && !is_adts(first_frame)) {
            const QByteArray config = aac_config(opened_rate, opened_channels);
            // The context frees its extradata itself, so it must come from FFmpeg's allocator,
            // with zeroed padding that bit readers may run into.
            context->extradata =
                static_cast<uint8_t *>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            std::memcpy(context->extradata, config.constData(), size_t(config.size()));
            context->extradata_size = int(config.size());
        }
        const int result = avcodec_open2(context.get(), codec, nullptr);
        if (result < 0) {
            error = u"cannot open the %1 decoder: %2"_s.arg(QString::fromLatin1(codec->name),
                                                            av_error_text(result));
            context.reset();
            return false;
        }
        return true;
    }

    // False also when there is no resampler yet, so the first frame builds one.
    bool resampler_fits(const AVFrame &input) const
    {
        return resampler && input.sample_rate == in_rate && input.format == in_format
               && av_channel_layout_compare(&input.ch_layout, &in_layout) == 0;
    }

    // Appends what the resampler makes of in_samples samples at in (none:
    // what it still holds) to pcm.
    void convert(QByteArray &pcm, const uint8_t **in, int in_samples)
    {
        // An upper bound that counts samples the resampler holds from before; pcm grows to it and
        // is cut back to what really came out. If 160 stereo samples come out, 640 bytes are kept.
        const int room = swr_get_out_samples(resampler.get(), in_samples);
        if (room <= 0)
            return;
        const qsizetype start = pcm.size();
        pcm.resize(start + qsizetype(room) * channels * 2);
        uint8_t *out[] = {reinterpret_cast<uint8_t *>(pcm.data() + start)};
        const int converted = swr_convert(resampler.get(), out, room, in, in_samples);
        pcm.resize(start + qsizetype(std::max(converted, 0)) * channels * 2);
    }

    // A resampler from the frame's format to the output; the one before
    // gives up what it still holds first.
    bool rebuild_resampler(QByteArray &pcm)
    {
        if (resampler)
            convert(pcm, nullptr, 0);
        resampler.reset();
        SwrContext *made = nullptr;
        AVChannelLayout out_layout;
        av_channel_layout_default(&out_layout, channels);
        if (swr_alloc_set_opts2(&made, &out_layout, AV_SAMPLE_FMT_S16, rate, &frame->ch_layout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr)
                < 0
            || swr_init(made) < 0) {
            swr_free(&made);
            error = u"cannot convert the decoded samples"_s;
            return false;
        }
        resampler.reset(made);
        in_rate = frame->sample_rate;
        in_format = frame->format;
        av_channel_layout_uninit(&in_layout);
        av_channel_layout_copy(&in_layout, &frame->ch_layout);
        return true;
    }

    void append_frame(QByteArray &pcm)
    {
        // A frame without a rate or channels could neither fix the output nor set up a resampler.
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0)
            return;
        // Must come before the resampler is built, which takes rate and channels as its target.
        fix_output(frame->sample_rate, frame->ch_layout.nb_channels);
        if (!resampler_fits(*frame) && !rebuild_resampler(pcm))
            return;
        convert(pcm, const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    }
};

AudioDecoder::AudioDecoder(QByteArrayView codec_tag)
    : d_(std::make_unique<Private>())
{
    d_->codec_tag = codec_tag.toByteArray();
    if (codec_tag == "7221") {
        // No codec is looked up for this tag, so is_open() relies on the flag.
        d_->silent = true;
        return;
    }
    d_->codec = avcodec_find_decoder(audio_codec_id(codec_tag));
    if (!d_->codec)
        d_->error = u"no audio decoder for \"%1\""_s.arg(QString::fromLatin1(codec_tag));
}

AudioDecoder::~AudioDecoder() = default;

bool AudioDecoder::is_open() const
{
    return d_->silent || d_->codec != nullptr;
}

const QString &AudioDecoder::error() const
{
    return d_->error;
}

const QString &AudioDecoder::notice() const
{
    return d_->notice;
}

int AudioDecoder::rate() const
{
    return d_->rate;
}

int AudioDecoder::channels() const
{
    return d_->channels;
}

QByteArray AudioDecoder::decode(const PacketHeader &header, QByteArrayView payload)
{
    QByteArray pcm;
    if (!is_open() || !header.audio)
        return pcm;
    // The packet sizes the output by its own rate and channels.
    if (header.audio->explicit_format
        && !codec_audio_format_allowed(d_->codec_tag, header.audio->rate, header.audio->channels)) {
        // The refusal is kept in error(), yet the decoder stays open and the next packet is judged
        // afresh.
        d_->error = u"refused a \"%1\" packet of %2 Hz with %3 channels"_s.arg(
            QString::fromLatin1(d_->codec_tag), QString::number(header.audio->rate),
            QString::number(header.audio->channels));
        return pcm;
    }
    const std::vector<int> &sizes = header.audio->frame_sizes;
    if (d_->silent) {
        if (d_->notice.isEmpty()) {
            d_->notice = u"G.722.1 audio cannot be decoded; it plays as silence"_s;
            qWarning().noquote() << d_->notice;
        }
        d_->fix_output(header.audio->rate, header.audio->channels);
        // Each coded frame stands for 20 ms: three frames at 16000 Hz give 3 * 16000 * 20 / 1000 =
        // 960 samples per channel, 1920 bytes in mono.
        const qsizetype samples = qsizetype(sizes.size()) * d_->rate * g7221_frame_ms / 1000;
        return QByteArray(samples * d_->channels * 2, '\0');
    }
    // Raw AAC frames carry no format of their own: a packet that states
    // another one needs a decoder opened for it.
    if (d_->context
        && (header.audio->rate != d_->opened_rate || header.audio->channels != d_->opened_channels))
        d_->context.reset();
    // open() needs the first coded frame to tell ADTS from raw AAC; its length is clamped to the
    // payload, and a packet without sizes gives an empty view.
    if (!d_->context
        && !d_->open(header, payload.first(std::min<qsizetype>(payload.size(),
                                                               sizes.empty() ? 0 : sizes.front()))))
        return pcm;
    qsizetype at = 0;
    for (int size : sizes) {
        // Frames that the payload does not hold in full are left out.
        if (size <= 0 || at + size > payload.size())
            break;
        if (av_new_packet(d_->packet.get(), size) < 0)
            break;
        // av_new_packet() allocates a padded buffer of its own, so the decoder may keep a
        // reference after the payload is gone.
        std::memcpy(d_->packet->data, payload.data() + at, size_t(size));
        at += size;
        const int sent = avcodec_send_packet(d_->context.get(), d_->packet.get());
        av_packet_unref(d_->packet.get());
        // A frame the decoder rejects is skipped, and the rest of the packet still plays.
        if (sent < 0)
            continue;
        // One packet may give no frame or several, so the decoder is read until it has no more to
        // give.
        while (avcodec_receive_frame(d_->context.get(), d_->frame.get()) == 0) {
            d_->append_frame(pcm);
            av_frame_unref(d_->frame.get());
        }
    }
    return pcm;
}

} // namespace vestra
