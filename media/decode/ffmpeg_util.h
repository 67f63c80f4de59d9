#pragma once

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>

namespace vestra {

// Owners for FFmpeg's C objects, so every exit path frees them.
struct CodecContextFree
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

QString av_error_text(int code);

// JPEG pictures come in the full-range "j" formats, which the scaler wants
// named as their plain twins with the range given apart: the twin, and
// full_range set to whether format was one of them.
AVPixelFormat plain_pixel_format(AVPixelFormat format, bool *full_range);

} // namespace vestra
