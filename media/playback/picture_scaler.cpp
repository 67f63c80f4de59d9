#include "media/playback/picture_scaler.h"

#include "media/decode/ffmpeg_util.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstddef>

namespace vestra {
namespace {

bool planar_yuv8(const AVPixFmtDescriptor *desc)
{
    if (!desc || desc->nb_components != 3 || desc->log2_chroma_w > 2
        || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR)
        || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_HWACCEL)))
        return false;
    for (int i = 0; i < 3; ++i) {
        const AVComponentDescriptor &comp = desc->comp[i];
        if (comp.plane != i || comp.depth != 8 || comp.step != 1 || comp.shift != 0)
            return false;
    }
    return true;
}

// The planar format with the given halving of colour across and none down.
AVPixelFormat unhalved_rows_format(int chroma_shift_x)
{
    switch (chroma_shift_x) {
    case 0:
        return AV_PIX_FMT_YUV444P;
    case 1:
        return AV_PIX_FMT_YUV422P;
    default:
        return AV_PIX_FMT_YUV411P;
    }
}

int shifted_up(int size, int shift)
{
    return (size + (1 << shift) - 1) >> shift;
}

SwsContext *converter(QSize from, AVPixelFormat format, QSize to, AVPixelFormat to_format,
                      bool full_range, int flags = SWS_FAST_BILINEAR)
{
    SwsContext *context = sws_getContext(from.width(), from.height(), format, to.width(),
                                         to.height(), to_format, flags, nullptr, nullptr, nullptr);
    if (context && to_format == AV_PIX_FMT_RGB32) {
        const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(context, coefficients, full_range ? 1 : 0, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
    }
    return context;
}

// The converter's fast path writes whole blocks of 16 pixels, and leaves a row
// end that is not a whole block unconverted when the row has no room for one:
// rows are padded to whole blocks.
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
    return fitted.expandedTo(QSize(1, 1));
}

void PictureScaler::Planes::allocate(QSize size, int chroma_shift_x, int chroma_shift_y)
{
    // Rows 32-byte aligned, and slack after the last: converters read whole blocks.
    const int chroma_height = shifted_up(size.height(), chroma_shift_y);
    strides[0] = (size.width() + 31) & ~31;
    strides[1] = strides[2] = (shifted_up(size.width(), chroma_shift_x) + 31) & ~31;
    const std::size_t luma_bytes = std::size_t(strides[0]) * std::size_t(size.height());
    const std::size_t chroma_bytes = std::size_t(strides[1]) * std::size_t(chroma_height);
    bytes.assign(luma_bytes + 2 * chroma_bytes + 64, 0);
    data[0] = bytes.data();
    data[1] = data[0] + luma_bytes;
    data[2] = data[1] + chroma_bytes;
}

PictureScaler::~PictureScaler()
{
    free_contexts();
}

void PictureScaler::free_contexts()
{
    sws_freeContext(across_);
    sws_freeContext(rows_);
    sws_freeContext(last_row_);
    across_ = rows_ = last_row_ = nullptr;
}

bool PictureScaler::set_up(const Setup &setup)
{
    if (setup == setup_)
        return true;
    free_contexts();
    setup_ = Setup();
    const AVPixelFormat format = AVPixelFormat(setup.format);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    const QSize source(setup.width, setup.height);
    const QSize target = setup.target;
    planar_ = planar_yuv8(desc);
    if (!planar_) {
        rows_ = converter(source, format, target, AV_PIX_FMT_RGB32, setup.full_range);
        if (!rows_)
            return false;
        setup_ = setup;
        return true;
    }
    chroma_shift_x_ = desc->log2_chroma_w;
    chroma_shift_y_ = desc->log2_chroma_h;
    AVPixelFormat rgb_from = format;
    bool ok = true;
    if (target != source) {
        // Resized pictures keep colour on every row, as scaling straight to RGB
        // does: halved colour rows at the target size would blur colour edges.
        rgb_from = unhalved_rows_format(chroma_shift_x_);
        const int source_chroma_height = shifted_up(setup.height, chroma_shift_y_);
        chroma_shift_y_ = 0;
        // Shrinking to half or less halves the rows across first: the scaler
        // across then needs few taps, and no sample of the source is skipped.
        halve_ = target.width() * 2 <= setup.width;
        const QSize tall(halve_ ? (setup.width + 1) / 2 : setup.width, target.height());
        tall_.allocate(tall, chroma_shift_x_, 0);
        luma_rows_.set_heights(setup.height, target.height());
        chroma_rows_.set_heights(source_chroma_height, target.height());
        if (target != tall) {
            wide_.allocate(target, chroma_shift_x_, 0);
            across_ = converter(tall, rgb_from, target, rgb_from, false, SWS_BILINEAR);
            ok = across_ != nullptr;
        }
    }
    // Without horizontally halved colour, the converter must not halve it either.
    const int flags = SWS_FAST_BILINEAR | (chroma_shift_x_ == 0 ? SWS_FULL_CHR_H_INT : 0);
    const QSize rows(target.width(), target.height() & ~1);
    if (!rows.isEmpty()) {
        rows_ = converter(rows, rgb_from, rows, AV_PIX_FMT_RGB32, setup.full_range, flags);
        ok = ok && rows_;
    }
    const QSize last_row(target.width(), 1);
    if (target.height() & 1) {
        last_row_ =
            converter(last_row, rgb_from, last_row, AV_PIX_FMT_RGB32, setup.full_range, flags);
        ok = ok && last_row_;
    }
    if (!ok) {
        free_contexts();
        return false;
    }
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
    if (picture.size() != target || picture.format() != QImage::Format_RGB32
        || !picture.isDetached() || picture.bytesPerLine() < padded_width(target.width()) * 4)
        picture = padded_image(target);
    if (picture.isNull())
        return false;
    if (!planar_) {
        uint8_t *out[] = {picture.bits()};
        const int out_strides[] = {int(picture.bytesPerLine())};
        sws_scale(rows_, frame.data, frame.linesize, 0, frame.height, out, out_strides);
        return true;
    }
    const uint8_t *planes[] = {frame.data[0], frame.data[1], frame.data[2]};
    const int *strides = frame.linesize;
    if (target != QSize(frame.width, frame.height)) {
        const int chroma_width = shifted_up(frame.width, chroma_shift_x_);
        luma_rows_.resample(planes[0], strides[0], frame.width, halve_, tall_.data[0],
                            tall_.strides[0]);
        for (int i = 1; i < 3; ++i)
            chroma_rows_.resample(planes[i], strides[i], chroma_width, halve_, tall_.data[i],
                                  tall_.strides[i]);
        std::copy(tall_.data, tall_.data + 3, planes);
        strides = tall_.strides;
    }
    if (across_) {
        sws_scale(across_, planes, strides, 0, target.height(), wide_.data, wide_.strides);
        std::copy(wide_.data, wide_.data + 3, planes);
        strides = wide_.strides;
    }
    convert(planes, strides, picture);
    return true;
}

void PictureScaler::convert(const uint8_t *const planes[3], const int strides[3],
                            QImage &picture) const
{
    uint8_t *out[] = {picture.bits()};
    const int out_strides[] = {int(picture.bytesPerLine())};
    const int height = picture.height();
    if (rows_)
        sws_scale(rows_, planes, strides, 0, height & ~1, out, out_strides);
    if (last_row_) {
        const int row = height - 1;
        const int chroma_row = row >> chroma_shift_y_;
        const uint8_t *last[] = {planes[0] + std::ptrdiff_t(row) * strides[0],
                                 planes[1] + std::ptrdiff_t(chroma_row) * strides[1],
                                 planes[2] + std::ptrdiff_t(chroma_row) * strides[2]};
        uint8_t *last_out[] = {out[0] + std::ptrdiff_t(row) * out_strides[0]};
        sws_scale(last_row_, last, strides, 0, 1, last_out, out_strides);
    }
}

} // namespace vestra
