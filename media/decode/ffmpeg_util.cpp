#include "media/decode/ffmpeg_util.h"

extern "C" {
#include <libavutil/error.h>
}

namespace vestra {

QString av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace vestra
