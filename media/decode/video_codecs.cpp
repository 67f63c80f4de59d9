/*
 * Maps a clip's video tags to FFmpeg codec ids by exact comparison, for decoder and encoder alike.
 */
#include "media/decode/video_codecs.h"

namespace vestra {

AVCodecID video_codec_id(QByteArrayView tag)
{
    if (tag == "mp4v")
        return AV_CODEC_ID_MPEG4;
    if (tag == "h263")
        return AV_CODEC_ID_H263;
    if (tag == "jpeg")
        return AV_CODEC_ID_MJPEG;
    return AV_CODEC_ID_NONE;
}

} // namespace vestra
