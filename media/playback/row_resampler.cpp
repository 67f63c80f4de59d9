/*
 * Resizes a plane in height through a table that names, for each target row, two source rows and
 * the share of the second. set_heights must run before resample, which takes the number of rows to
 * write from that table. The table and the scratch row stay in the object, so planes of the same
 * heights reuse them.
 */
#include "media/playback/row_resampler.h"

#include <cstddef>
#include <cstring>

namespace vestra {

void RowResampler::set_heights(int src_height, int dst_height)
{
    if (src_height == src_height_ && dst_height == dst_height_)
        return;
    src_height_ = src_height;
    dst_height_ = dst_height;
    // A target height of zero or less leaves an empty table, and resample then writes nothing.
    rows_.assign(std::size_t(dst_height > 0 ? dst_height : 0), Tap());
    // Going from 4 rows to 2, row 0 has its centre at (1 * 4 - 2) * 256 / 4 = 128, an even mix of
    // source rows 0 and 1; row 1 gets 640, an even mix of rows 2 and 3.
    for (int d = 0; d < dst_height; ++d) {
        // The centre of target row d in source rows, in 1/256.
        const int64_t centre =
            (int64_t(2 * d + 1) * src_height - dst_height) * 256 / (2 * int64_t(dst_height));
        // Enlarging puts the first centres above row 0: from 2 rows to 4, row 0 comes to -64 and
        // is held at 0.
        const int64_t at = centre < 0 ? 0 : centre;
        Tap &tap = rows_[std::size_t(d)];
        tap.first = int(at >> 8);
        // At the bottom edge both rows are the last one and the weight stays 0, so no row past the
        // plane is read.
        if (tap.first >= src_height - 1) {
            tap.first = tap.second = src_height - 1;
        } else {
            tap.second = tap.first + 1;
            tap.weight = int(at & 255);
        }
    }
}

namespace {

void blend(const uint8_t *first, const uint8_t *second, int weight, int width, uint8_t *out)
{
    // The shares add up to 256 and the 128 rounds to nearest: 10 and 20 at weight 64 give 3328 >>
    // 8 = 13.
    const int keep = 256 - weight;
    for (int x = 0; x < width; ++x)
        out[x] = uint8_t((first[x] * keep + second[x] * weight + 128) >> 8);
}

void halve(const uint8_t *line, int width, uint8_t *out)
{
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x)
        out[x] = uint8_t((line[2 * x] + line[2 * x + 1] + 1) >> 1);
    if (width & 1)
        out[pairs] = line[width - 1];
}

} // namespace

void RowResampler::resample(const uint8_t *src, int src_stride, int width, bool halve_across,
                            uint8_t *dst, int dst_stride)
{
    // The scratch row only grows, and is needed only when a blended row still has to be halved.
    if (halve_across && line_.size() < std::size_t(width))
        line_.resize(std::size_t(width));
    for (int y = 0; y < dst_height_; ++y) {
        const Tap &row = rows_[std::size_t(y)];
        const uint8_t *first = src + std::ptrdiff_t(row.first) * src_stride;
        const uint8_t *second = src + std::ptrdiff_t(row.second) * src_stride;
        uint8_t *out = dst + std::ptrdiff_t(y) * dst_stride;
        if (!halve_across) {
            // Equal heights give weight 0 on each row, so the picture is then copied row by row.
            if (row.weight == 0)
                std::memcpy(out, first, std::size_t(width));
            else
                blend(first, second, row.weight, width, out);
            continue;
        }
        const uint8_t *line = first;
        if (row.weight != 0) {
            blend(first, second, row.weight, width, line_.data());
            line = line_.data();
        }
        halve(line, width, out);
    }
}

} // namespace vestra
