/*
 * Scales decoded frames to fit a box and converts them to RGB32 images. scale_into() works out the
 * target size and the plain pixel format, set_up() prepares buffers or a swscale context for them,
 * and the pixels then go through planar_'s libyuv functions or through other_. The preparation is
 * remembered in setup_ and redone only when size, format, target or range changes. The conversion
 * steps rely on set_up() having returned true.
 */
#include "media/present/picture_scaler.h"

#include "media/decode/ffmpeg_util.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <cstddef>

namespace vestra {

using PlanesScale = int (*)(const uint8_t *, int, const uint8_t *, int, const uint8_t *, int, int,
                            int, uint8_t *, int, uint8_t *, int, uint8_t *, int, int, int,
                            libyuv::FilterMode);
using PlanesToArgb = int (*)(const uint8_t *, int, const uint8_t *, int, const uint8_t *, int,
                             uint8_t *, int, const libyuv::YuvConstants *, int, int);

struct PlanarLayout
{
    AVPixelFormat format;
    // Halvings of U and V against Y: 4:2:2 has 1 and 0, so its chroma is half as wide but just as
    // high.
    int shift_x;
    int shift_y;
    PlanesScale scale;
    PlanesToArgb to_argb; // libyuv's ARGB is QImage's RGB32 in memory
};

namespace {

// What our decoders give: mp4v and h263 4:2:0, jpeg 4:2:0, 4:2:2 or 4:4:4.
constexpr PlanarLayout planar_layouts[] = {
    {AV_PIX_FMT_YUV420P, 1, 1, libyuv::I420Scale, libyuv::I420ToARGBMatrix},
    {AV_PIX_FMT_YUV422P, 1, 0, libyuv::I422Scale, libyuv::I422ToARGBMatrix},
    {AV_PIX_FMT_YUV444P, 0, 0, libyuv::I444Scale, libyuv::I444ToARGBMatrix},
};

const PlanarLayout *planar_layout(int format)
{
    for (const PlanarLayout &layout : planar_layouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

int shifted_up(int size, int shift)
{
    // Rounds up so that an odd last column or row keeps its chroma sample: 101 pixels with shift 1
    // give 102 >> 1 = 51.
    return (size + (1 << shift) - 1) >> shift;
}

// Picture rows are padded to whole blocks of 16 pixels: swscale's fast
// converters leave a row end that is not a whole block unconverted when the
// row has no room for one.
int padded_width(int width)
{
    return (width + 15) & ~15;
}

QImage padded_image(QSize size)
{
    auto *owner = new QImage(padded_width(size.width()), size.height(), QImage::Format_RGB32);
    if (owner->isNull()) {
        delete owner;
        return {};
    }
    // A view of the wanted width on the wider buffer, which must outlive it: the cleanup function
    // deletes owner when the last copy of the view is gone.
    return QImage(
        owner->bits(), size.width(), size.height(), owner->bytesPerLine(), QImage::Format_RGB32,
        [](void *image) { delete static_cast<QImage *>(image); }, owner);
}

} // namespace

QSize fit_size(QSize picture, QSize box)
{
    if (picture.isEmpty())
        return {};
    if (box.isEmpty())
        return picture;
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    // A very flat picture can round to nothing: 1000 x 2 in a 100 x 100 box scales to 100 x 0 and
    // is raised to 100 x 1.
    return fitted.expandedTo(QSize(1, 1));
}

PictureScaler::PictureScaler() = default;

PictureScaler::~PictureScaler()
{
    sws_freeContext(other_);
}

bool PictureScaler::set_up(const Setup &setup)
{
    if (setup == setup_)
        return true;
    // Forgotten first, so that a failure below is not taken for a finished setup when the same one
    // is asked for again.
    setup_ = Setup();
    const QSize target = setup.target;
    planar_ = planar_layout(setup.format);
    if (planar_) {
        halved_.clear();
        QSize size(setup.width, setup.height);
        // From 1920 x 1080 to 640 x 360 this halves once, to 960 x 540, and leaves the rest to the
        // bilinear step; to 480 x 270 it halves twice and lands on the target.
        while (target.width() * 2 <= size.width() && target.height() * 2 <= size.height()) {
            size = QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
            allocate(halved_.emplace_back(), size);
        }
        allocate(resized_, size == target ? QSize() : target);
        setup_ = setup;
        return true;
    }
    // The call reuses the old context or frees it, so its result has to replace other_ even when
    // null.
    other_ = sws_getCachedContext(other_, setup.width, setup.height, AVPixelFormat(setup.format),
                                  target.width(), target.height(), AV_PIX_FMT_RGB32,
                                  SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!other_)
        return false;
    const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // RGB comes out in full range; 0 and 1 << 16 leave brightness, contrast and saturation
    // unchanged.
    sws_setColorspaceDetails(other_, coefficients, setup.full_range ? 1 : 0, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    setup_ = setup;
    return true;
}

QImage PictureScaler::scale(const AVFrame &frame, QSize box)
{
    QImage picture;
    scale_into(frame, box, picture);
    return picture;
}

bool PictureScaler::scale_into(const AVFrame &frame, QSize box, QImage &picture)
{
    const QSize target = fit_size(QSize(frame.width, frame.height), box);
    bool full_range = false;
    const AVPixelFormat format = plain_pixel_format(AVPixelFormat(frame.format), &full_range);
    full_range = full_range || frame.color_range == AVCOL_RANGE_JPEG;
    if (target.isEmpty() || !set_up({frame.width, frame.height, format, target, full_range})) {
        picture = QImage();
        return false;
    }
    // bits() on a shared image would make a deep copy, and an image from elsewhere may lack the
    // row padding: at width 100 a row needs 112 pixels, 448 bytes.
    if (picture.size() != target || picture.format() != QImage::Format_RGB32
        || !picture.isDetached() || picture.bytesPerLine() < padded_width(target.width()) * 4)
        picture = padded_image(target);
    if (picture.isNull())
        return false;
    if (planar_) {
        convert_planar(frame, picture);
    } else {
        uint8_t *out[] = {picture.bits()};
        const int out_strides[] = {int(picture.bytesPerLine())};
        sws_scale(other_, frame.data, frame.linesize, 0, frame.height, out, out_strides);
    }
    return true;
}

// Needs planar_ set for the chroma shifts. The invalid QSize(), -1 x -1, works out to strides of 0
// and so to empty planes.
void PictureScaler::allocate(Planes &planes, QSize size) const
{
    planes.size = size;
    for (int p = 0; p < 3; ++p) {
        const int shift_x = p == 0 ? 0 : planar_->shift_x;
        const int shift_y = p == 0 ? 0 : planar_->shift_y;
        // Rows start on 64-byte lines, where the vector loads are fastest.
        planes.strides[p] = (shifted_up(size.width(), shift_x) + 63) & ~63;
        planes.samples[p].resize(std::size_t(planes.strides[p])
                                 * std::size_t(shifted_up(size.height(), shift_y)));
    }
}

void PictureScaler::convert_planar(const AVFrame &frame, QImage &picture)
{
    const uint8_t *planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
    int strides[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
    QSize size(frame.width, frame.height);
    // planes, strides and size describe the latest stage, at first the frame itself; each call
    // reads from them and moves them on to its output.
    const auto resize_into = [&](Planes &into, libyuv::FilterMode filter) {
        planar_->scale(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2],
                       size.width(), size.height(), into.samples[0].data(), into.strides[0],
                       into.samples[1].data(), into.strides[1], into.samples[2].data(),
                       into.strides[2], into.size.width(), into.size.height(), filter);
        for (int p = 0; p < 3; ++p) {
            planes[p] = into.samples[p].data();
            strides[p] = into.strides[p];
        }
        size = into.size;
    };
    for (Planes &halved : halved_)
        resize_into(halved, libyuv::kFilterBox);
    if (!resized_.size.isEmpty())
        resize_into(resized_, libyuv::kFilterBilinear);
    const libyuv::YuvConstants *matrix =
        setup_.full_range ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    planar_->to_argb(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2],
                     picture.bits(), int(picture.bytesPerLine()), matrix, size.width(),
                     size.height());
}

} // namespace vestra
