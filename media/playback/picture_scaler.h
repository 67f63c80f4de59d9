#pragma once

#include "media/playback/scaling_taps.h"
#include "media/playback/yuv_kernels.h"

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
// 8-bit YUV pictures are resized in YUV and converted to RGB one target row
// at a time, so the row in the making stays in the processor's nearest cache;
// other formats are converted and scaled in one pass by swscale.
class PictureScaler
{
public:
    // The fastest row operations this processor runs.
    PictureScaler();
    // The given form of the row operations (one this processor runs).
    explicit PictureScaler(KernelPath path);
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
    // One of the Y, U and V planes on its way to the target size.
    struct Plane
    {
        int width = 0; // source samples across
        std::vector<RowTap> rows;
        AcrossTaps across; // from the halved width; none when that is the target's
        bool resized_across = false;
        std::vector<uint8_t> spare[2]; // rows blended, halved, copied
        std::vector<uint8_t> out;      // the target row
        // Resized across before blended, the last two source rows kept so.
        bool across_first = false;
        std::vector<uint8_t> cached[2];
        int cached_row[2] = {-1, -1};
    };
    bool set_up(const Setup &setup);
    void free_context();
    const uint8_t *resized_row(int plane, const AVFrame &frame, int y);
    // Source row `row` resized across, from the two kept unless it is new;
    // the row keep is not evicted.
    const uint8_t *across_row(Plane &plane, const uint8_t *line, int row, int keep);
    // The rest of the way across for a row of width samples: halvings, then
    // the resizing into out. Returns the row made (line itself when nothing is left).
    const uint8_t *across(Plane &plane, const uint8_t *line, int width, int halvings, int spare,
                          uint8_t *out) const;
    void convert_resized(const AVFrame &frame, QImage &picture);
    void convert_own_size(const AVFrame &frame, QImage &picture) const;

    const RowKernels &kernels_;
    Setup setup_;
    bool planar_ = false; // an 8-bit planar YUV format: our own rows
    int chroma_shift_x_ = 0;
    int chroma_shift_y_ = 0;
    int halvings_ = 0; // times the rows are halved across before resizing
    YuvCoefficients colours_;
    Plane planes_[3];
    SwsContext *other_ = nullptr; // other formats
};

} // namespace vestra
