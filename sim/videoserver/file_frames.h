#pragma once

#include "media/decode/video_encoder.h"

#include <QSize>
#include <QString>

#include <vector>

namespace vestra {

// The mp4v frames of a video file (any container FFmpeg reads), held in
// memory so a simulated server can send camera-like pictures in a loop
// without encoding them. Key frames carry the stream's configuration, so a
// viewer can start at any of them.
struct FileFrames
{
    std::vector<VideoEncoder::Frame> frames;
    QSize size;
};

// Empty frames and the reason in error when the file has no mp4v video
// starting with a key frame, or more than max_bytes of it.
FileFrames read_file_frames(const QString &path, QString *error,
                            qint64 max_bytes = qint64(256) << 20);

} // namespace vestra
