#pragma once

#include "media/playback/row_resampler.h"

#include <QImage>
#include <QSize>

#include <vector>

struct AVFrame;
struct SwsContext;

namespace vestra {

// The largest size of the given aspect that fits into box (at least 1 x 1).
QSize fit_size(QSize picture, QSize box);

// Turns decoded pictures into screen-ready images, scaled bilinearly to the
// largest size that fits the box with the picture's aspect ratio. Planar
// 8-bit YUV pictures are resized in YUV (rows first, then across) and
// converted to RGB at the target size, where the converter is fastest; other
// formats are converted and scaled in one pass.
class PictureScaler
{
public:
    PictureScaler() = default;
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
    // Three planes of a YUV picture in one buffer.
    struct Planes
    {
        std::vector<uint8_t> bytes;
        uint8_t *data[3] = {};
        int strides[3] = {};
        void allocate(QSize size, int chroma_shift_x, int chroma_shift_y);
    };
    bool set_up(const Setup &setup);
    void free_contexts();
    void convert(const uint8_t *const planes[3], const int strides[3], QImage &picture) const;

    Setup setup_;
    bool planar_ = false; // an 8-bit planar YUV format: resized in YUV
    bool halve_ = false;  // rows halved across while resized in height
    int chroma_shift_x_ = 0;
    int chroma_shift_y_ = 0;
    RowResampler luma_rows_;
    RowResampler chroma_rows_;
    Planes tall_; // the frame resized in height
    Planes wide_; // and then across
    SwsContext *across_ = nullptr;
    // To RGB (for other formats, the one pass). The converter's fast path
    // wants an even number of rows: an odd last row has a converter of its own.
    SwsContext *rows_ = nullptr;
    SwsContext *last_row_ = nullptr;
};

} // namespace vestra
