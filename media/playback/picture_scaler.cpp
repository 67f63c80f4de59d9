#include "media/playback/picture_scaler.h"

#include "media/decode/ffmpeg_util.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>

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

int shifted_up(int size, int shift)
{
    return (size + (1 << shift) - 1) >> shift;
}

KernelPath usable(KernelPath path)
{
    const std::vector<KernelPath> paths = supported_kernel_paths();
    return std::find(paths.begin(), paths.end(), path) != paths.end() ? path : KernelPath::portable;
}

KernelPath fastest_path()
{
    static const KernelPath fastest = supported_kernel_paths().back();
    return fastest;
}

// Picture rows are padded to whole blocks of 16 pixels: our converter writes
// whole blocks, and swscale's fast converters leave a row end that is not a
// whole block unconverted when the row has no room for one.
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

// Room past a row's last sample: the vector forms read and write whole blocks.
constexpr std::size_t row_slack = 64;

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

PictureScaler::PictureScaler()
    : kernels_(row_kernels(fastest_path()))
{}

PictureScaler::PictureScaler(KernelPath path)
    : kernels_(row_kernels(usable(path)))
{}

PictureScaler::~PictureScaler()
{
    free_context();
}

void PictureScaler::free_context()
{
    sws_freeContext(other_);
    other_ = nullptr;
}

bool PictureScaler::set_up(const Setup &setup)
{
    if (setup == setup_)
        return true;
    free_context();
    setup_ = Setup();
    const AVPixelFormat format = AVPixelFormat(setup.format);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    const QSize source(setup.width, setup.height);
    const QSize target = setup.target;
    planar_ = planar_yuv8(desc);
    if (!planar_) {
        other_ =
            sws_getContext(source.width(), source.height(), format, target.width(), target.height(),
                           AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!other_)
            return false;
        const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(other_, coefficients, setup.full_range ? 1 : 0, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
        setup_ = setup;
        return true;
    }
    chroma_shift_x_ = desc->log2_chroma_w;
    chroma_shift_y_ = desc->log2_chroma_h;
    colours_ = bt601_coefficients(setup.full_range);
    if (target != source) {
        // Shrinking to half or less halves the rows across first, as often as
        // it takes: resizing across then blends neighbours less than two
        // samples apart, and no sample of the source is skipped. An odd row's
        // last sample stands alone and leans its pair right: only the last
        // halving may take an odd row, or tiny targets drift right.
        halvings_ = 0;
        for (int width = setup.width;
             target.width() * 2 <= width && (width % 2 == 0 || target.width() * 4 > width);
             width = (width + 1) / 2)
            ++halvings_;
        for (int p = 0; p < 3; ++p) {
            const int shift_x = p == 0 ? 0 : chroma_shift_x_;
            const int shift_y = p == 0 ? 0 : chroma_shift_y_;
            Plane &plane = planes_[p];
            plane.width = shifted_up(setup.width, shift_x);
            // Resized pictures keep colour on every row, as scaling straight
            // to RGB does: halved colour rows would blur colour edges.
            plane.rows = row_taps(shifted_up(setup.height, shift_y), target.height());
            int halved = plane.width;
            for (int i = 0; i < halvings_; ++i)
                halved = (halved + 1) / 2;
            const int target_width = shifted_up(target.width(), shift_x);
            plane.resized_across = halved != target_width || halved << halvings_ != plane.width;
            plane.across.set_widths(plane.width, halvings_, target_width);
            for (auto &spare : plane.spare)
                spare.assign(std::size_t(plane.width) + row_slack, 0);
            plane.out.assign(std::size_t(target_width) + row_slack, 0);
            // Enlarging, where target rows share their source rows, each
            // source row is resized across once and the resized rows are
            // blended. Otherwise blending first resizes fewer rows.
            const int source_height = shifted_up(setup.height, shift_y);
            plane.across_first = plane.resized_across && target.height() > source_height;
            for (auto &cached : plane.cached)
                cached.assign(plane.across_first ? std::size_t(target_width) + row_slack : 0, 0);
        }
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
        sws_scale(other_, frame.data, frame.linesize, 0, frame.height, out, out_strides);
    } else if (target == QSize(frame.width, frame.height)) {
        convert_own_size(frame, picture);
    } else {
        convert_resized(frame, picture);
    }
    return true;
}

const uint8_t *PictureScaler::across(Plane &plane, const uint8_t *line, int width, int halvings,
                                     int spare, uint8_t *out) const
{
    for (int i = 0; i < halvings; ++i) {
        kernels_.halve(line, width, plane.spare[spare].data());
        line = plane.spare[spare].data();
        spare ^= 1;
        width = (width + 1) / 2;
    }
    if (!plane.resized_across)
        return line;
    // Resizing across reads past the row's end: only our own rows have room.
    if (line != plane.spare[0].data() && line != plane.spare[1].data()) {
        std::memcpy(plane.spare[spare].data(), line, std::size_t(width));
        line = plane.spare[spare].data();
    }
    kernels_.across(line, plane.across, out);
    return out;
}

const uint8_t *PictureScaler::resized_row(int p, const AVFrame &frame, int y)
{
    Plane &plane = planes_[p];
    const RowTap &tap = plane.rows[std::size_t(y)];
    const uint8_t *source = frame.data[p];
    const std::ptrdiff_t stride = frame.linesize[p];
    const uint8_t *first = source + tap.first * stride;
    if (plane.across_first) {
        const uint8_t *line = across_row(plane, first, tap.first, -1);
        if (tap.weight == 0)
            return line;
        const uint8_t *second =
            across_row(plane, source + tap.second * stride, tap.second, tap.first);
        // Whole vector steps: the rows have room, and the row ends' own code costs more.
        kernels_.blend(line, second, tap.weight, (plane.across.dst_width + 31) & ~31,
                       plane.out.data());
        return plane.out.data();
    }
    if (tap.weight == 0) {
        const uint8_t *row = across(plane, first, plane.width, halvings_, 0, plane.out.data());
        if (row != first)
            return row;
        // Converting reads whole blocks past the row's end: only our own rows have room.
        std::memcpy(plane.out.data(), first, std::size_t(plane.width));
        return plane.out.data();
    }
    const uint8_t *second = source + tap.second * stride;
    uint8_t *blended = plane.spare[0].data();
    if (halvings_ == 0) {
        kernels_.blend(first, second, tap.weight, plane.width, blended);
        return across(plane, blended, plane.width, 0, 1, plane.out.data());
    }
    kernels_.blend_halve(first, second, tap.weight, plane.width, blended);
    return across(plane, blended, (plane.width + 1) / 2, halvings_ - 1, 1, plane.out.data());
}

const uint8_t *PictureScaler::across_row(Plane &plane, const uint8_t *line, int row, int keep)
{
    for (int k = 0; k < 2; ++k)
        if (plane.cached_row[k] == row)
            return plane.cached[k].data();
    const int k = plane.cached_row[0] == keep ? 1 : 0;
    plane.cached_row[k] = row;
    return across(plane, line, plane.width, halvings_, 0, plane.cached[k].data());
}

void PictureScaler::convert_resized(const AVFrame &frame, QImage &picture)
{
    for (Plane &plane : planes_)
        plane.cached_row[0] = plane.cached_row[1] = -1;
    uint8_t *out = picture.bits();
    const std::ptrdiff_t out_stride = picture.bytesPerLine();
    // Whole blocks of 16 pixels: our rows and the picture's have room for them.
    const int width = padded_width(picture.width());
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        const uint8_t *luma = resized_row(0, frame, y);
        const uint8_t *u = resized_row(1, frame, y);
        const uint8_t *v = resized_row(2, frame, y);
        kernels_.to_rgb32(luma, u, v, width, chroma_shift_x_, colours_, out + y * out_stride);
    }
}

void PictureScaler::convert_own_size(const AVFrame &frame, QImage &picture) const
{
    uint8_t *out = picture.bits();
    const std::ptrdiff_t out_stride = picture.bytesPerLine();
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        const std::ptrdiff_t chroma_row = y >> chroma_shift_y_;
        kernels_.to_rgb32(frame.data[0] + y * std::ptrdiff_t(frame.linesize[0]),
                          frame.data[1] + chroma_row * frame.linesize[1],
                          frame.data[2] + chroma_row * frame.linesize[2], width, chroma_shift_x_,
                          colours_, out + y * out_stride);
    }
}

} // namespace vestra
