#pragma once

#include <QByteArrayView>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace vestra {

// FFmpeg's codec for a clip's video coding tag (mp4v, h263, jpeg); none for
// tags that are no video we know.
AVCodecID video_codec_id(QByteArrayView tag);

} // namespace vestra
