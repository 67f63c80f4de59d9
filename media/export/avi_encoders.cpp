#include "media/export/avi_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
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

} // namespace

QList<AviEncoder> avi_video_encoders()
{
    QList<AviEncoder> list;
    const AVOutputFormat *avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi)
        return list;
    void *state = nullptr;
    while (const AVCodec *codec = av_codec_iterate(&state)) {
        if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO
            || (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE))
            || codec->wrapper_name || !takes_software_pictures(codec)
            || avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1)
            continue;
        list.append(AviEncoder{QString::fromLatin1(codec->name),
                               QString::fromUtf8(codec->long_name ? codec->long_name : "")});
    }
    return list;
}

} // namespace vestra
