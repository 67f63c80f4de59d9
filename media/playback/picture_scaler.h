#pragma once

#include <QImage>
#include <QSize>

struct AVFrame;
struct SwsContext;

namespace vestra {

// The largest size of the given aspect that fits into box (at least 1 x 1).
QSize fit_size(QSize picture, QSize box);

// Turns decoded pictures into screen-ready images: converted and scaled in one
// pass to the largest size that fits the box with the picture's aspect ratio.
class PictureScaler
{
public:
    PictureScaler() = default;
    ~PictureScaler();
    PictureScaler(const PictureScaler &) = delete;
    PictureScaler &operator=(const PictureScaler &) = delete;

    // An empty box keeps the picture's own size. Null for a frame it cannot convert.
    QImage scale(const AVFrame &frame, QSize box);

private:
    struct Setup
    {
        int width = 0;
        int height = 0;
        int format = -1;
        QSize target;
        bool full_range = false;
        bool operator==(const Setup &) const = default;
    };
    SwsContext *context_ = nullptr; // kept while sizes and format stay
    Setup setup_;
};

} // namespace vestra
