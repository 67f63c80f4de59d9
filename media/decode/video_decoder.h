#pragma once

#include <QString>

#include "media/clip/clip_format.h"

#include <memory>

struct AVFrame;

namespace vestra {

// Decodes the video packets of a clip (mp4v, h263, jpeg) to pictures, which
// VideoPipeline turns into images. Decoding starts at a key frame: frames
// before the first one are skipped.
class VideoDecoder
{
public:
    // threads 1 keeps every picture out as soon as its packet is in.
    explicit VideoDecoder(QByteArrayView codec_tag, int threads = 1);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    bool is_open() const;
    const QString &error() const;

    // Feeds one packet's payload; returns how many pictures came out (the
    // latest is frame()). Packets skipped while waiting for a key frame give 0.
    int decode(const PacketHeader &header, QByteArrayView payload);
    // Drains pictures the decoder still holds at the end of a clip.
    int flush();
    // After a seek: forget the pictures held and wait for a key frame again.
    void reset();

    // The latest picture; null before the first one.
    const AVFrame *frame() const;
    qint64 pictures() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace vestra
