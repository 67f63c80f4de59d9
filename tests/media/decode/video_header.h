#pragma once

#include "media/clip/clip_format.h"

namespace vestra::testing {

// The header of a video packet as the clip readers hand it to the decoder.
inline PacketHeader video_header(const char *tag, bool key)
{
    PacketHeader header;
    header.codec = tag;
    header.stream = StreamKind::video;
    header.frame_type = key ? 0 : 1;
    return header;
}

} // namespace vestra::testing
