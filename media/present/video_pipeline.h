#pragma once

#include "media/clip/clip_format.h"
#include "media/present/picture_scaler.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

struct AVFrame;

namespace vestra {

class VideoDecoder;

// One video stream from packets to screen-ready pictures, the same for live
// view and playback: a decoder for the stream's codec tag (made again when
// the tag changes), then the latest picture converted only when asked for.
class VideoPipeline
{
public:
    VideoPipeline();
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline &) = delete;
    VideoPipeline &operator=(const VideoPipeline &) = delete;

    // Feeds one packet; how many pictures came out (the latest is kept).
    int decode(const PacketHeader &header, QByteArrayView payload);
    // After a seek or a lost stream: the next picture comes from a key frame.
    // The latest picture stays until then.
    void restart();
    // Drops the decoder and its picture; the next packet opens a new one.
    void close();

    const AVFrame *frame() const;
    bool has_picture() const { return frame() != nullptr; }
    // The latest picture fitted into box (an empty box keeps its size), into
    // picture's memory where it can. False before the first picture
    // (picture untouched) and for one that cannot be converted (picture null).
    bool present(QSize box, QImage &picture);
    // The latest picture at its own size, in memory of its own; null before the first.
    QImage snapshot();

private:
    std::unique_ptr<VideoDecoder> decoder_;
    QByteArray tag_;
    PictureScaler view_scaler_;
    // Apart from the view's, so that neither changes its setup every picture.
    PictureScaler own_size_scaler_;
};

} // namespace vestra
