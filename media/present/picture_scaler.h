#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace vestra {

struct PlanarLayout; // a planar YUV format and the libyuv functions for it

// The largest size of the given aspect that fits into box (at least 1 x 1).
QSize fit_size(QSize picture, QSize box);

// Turns decoded pictures into screen-ready images, scaled to the largest size
// that fits the box with the picture's aspect ratio. The planar 4:2:0, 4:2:2
// and 4:4:4 pictures our decoders give are resized in YUV and converted to
// RGB by libyuv (BT.601, limited or full range): halved, averaging pixel
// pairs, while the target is half the size or less, then blended bilinearly,
// so that no source pixel is passed over. Other formats are converted and
// scaled in one pass by swscale.
class PictureScaler
{
public:
    PictureScaler();
    ~PictureScaler();
    PictureScaler(const PictureScaler &) = delete;
    PictureScaler &operator=(const PictureScaler &) = delete;

    // An empty box keeps the picture's own size. Null for a frame it cannot convert.
    QImage scale(const AVFrame &frame, QSize box);
    // The same into picture, reusing its memory when it has the size and no
    // other owner. False, and picture null, for a frame it cannot convert.
    bool scale_into(const AVFrame &frame, QSize box, QImage &picture);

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
    // A picture's Y, U and V planes on their way to the target size.
    struct Planes
    {
        QSize size;
        int strides[3] = {};
        std::vector<uint8_t> samples[3];
    };
    bool set_up(const Setup &setup);
    void allocate(Planes &planes, QSize size) const;
    void convert_planar(const AVFrame &frame, QImage &picture);

    Setup setup_;
    const PlanarLayout *planar_ = nullptr; // null: swscale's job
    std::vector<Planes> halved_;           // each half the size of the one before
    Planes resized_;                       // empty when the last halving has the target's size
    SwsContext *other_ = nullptr;          // cached for the setup
};

} // namespace vestra
