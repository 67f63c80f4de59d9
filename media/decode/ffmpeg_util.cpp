/*
 * Small helpers around FFmpeg: error codes become readable text, and JPEG pixel formats are split
 * into layout and range.
 */
#include "media/decode/ffmpeg_util.h"

extern "C" {
#include <libavutil/error.h>
}

namespace vestra {

QString av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // For a code it does not know, av_strerror() still writes a generic message, so its result
    // needs no check.
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

AVPixelFormat plain_pixel_format(AVPixelFormat format, bool *full_range)
{
    *full_range = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        *full_range = false;
        return format;
    }
}

} // namespace vestra
