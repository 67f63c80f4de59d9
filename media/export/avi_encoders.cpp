#include "media/export/avi_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace vestra {
namespace {

// The encoder must take a picture format we can convert decoded video into.
bool takes_software_pictures(const AVCodec *codec)
{
    if (!codec->pix_fmts)
        return false;
    for (const AVPixelFormat *format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
        if (sws_isSupportedOutput(*format))
            return true;
    }
    return false;
}

// Some encoders are built in but need hardware or a system library that is
// missing; only one that opens is present on this machine. CIF suits every
// encoder's size rules, H.261's and H.263's included.
bool opens(const AVCodec *codec)
{
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->width = 352;
    context->height = 288;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->pix_fmt = codec->pix_fmts[0];
    const bool opened = avcodec_open2(context, codec, nullptr) == 0;
    avcodec_free_context(&context);
    return opened;
}

// Whether an audio encoder opens for mono sound at a rate it takes.
bool opens_for_sound(const AVCodec *codec)
{
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->sample_rate = codec->supported_samplerates ? codec->supported_samplerates[0] : 8000;
    if (codec->ch_layouts && codec->ch_layouts[0].nb_channels > 0)
        av_channel_layout_copy(&context->ch_layout, &codec->ch_layouts[0]);
    else
        av_channel_layout_default(&context->ch_layout, 1);
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    context->time_base = AVRational{1, context->sample_rate};
    context->bit_rate = 64000;
    const bool opened = avcodec_open2(context, codec, nullptr) == 0;
    avcodec_free_context(&context);
    return opened;
}

// The encoders of one kind that the AVI muxer takes and that open here.
QList<AviEncoder> avi_encoders(AVMediaType type, bool (*usable)(const AVCodec *))
{
    QList<AviEncoder> list;
    const AVOutputFormat *avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi)
        return list;
    // Encoders that do not open say why on the log; here that is expected.
    const int log_level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    void *state = nullptr;
    while (const AVCodec *codec = av_codec_iterate(&state)) {
        if (!av_codec_is_encoder(codec) || codec->type != type
            || (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE))
            || codec->wrapper_name
            || avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1 || !usable(codec))
            continue;
        list.append(AviEncoder{QString::fromLatin1(codec->name),
                               QString::fromUtf8(codec->long_name ? codec->long_name : "")});
    }
    av_log_set_level(log_level);
    return list;
}

} // namespace

QList<AviEncoder> avi_video_encoders()
{
    return avi_encoders(AVMEDIA_TYPE_VIDEO, [](const AVCodec *codec) {
        return takes_software_pictures(codec) && opens(codec);
    });
}

QList<AviEncoder> avi_audio_encoders()
{
    return avi_encoders(AVMEDIA_TYPE_AUDIO, opens_for_sound);
}

} // namespace vestra
