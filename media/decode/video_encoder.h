#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace vestra {

// Encodes pictures to mp4v (MPEG-4 Part 2), h263 or jpeg frames, one
// packet per picture. Used by the video server simulator and by tests.
class VideoEncoder
{
public:
    struct Frame
    {
        QByteArray data;
        bool key = false;
    };

    // key_interval: a key frame every that many pictures (jpeg: every picture).
    VideoEncoder(QByteArrayView codec_tag, QSize size, int rate, int key_interval);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    bool is_open() const;
    const QString &error() const;
    // Scales the picture to the encoder's size when it differs.
    std::optional<Frame> encode(const QImage &picture);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace vestra
