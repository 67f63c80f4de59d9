/*
 * Works out which source samples each target row or column reads and in what shares, so that the
 * pixel loops only look them up. Both directions take their positions from one centre calculation,
 * rows in 1/128 and columns in 1/64. Columns are also laid out in blocks of eight for byte
 * shuffles, where the step between outputs is small enough.
 */
#include "media/playback/scaling_taps.h"

#include <algorithm>
#include <cstddef>

namespace vestra {
namespace {

// Where the centre of target sample d falls in a source row of src samples
// halved n times (halved sample k stands for source samples k << n up to
// (k + 1) << n), in 1/scale of a halved sample, rounded and kept inside the
// halved row of width samples.
struct Position
{
    int index = 0;
    int weight = 0;
};

Position centre(int d, int src, int dst, int halvings, int width, int scale)
{
    // The centre is (d + 1/2) * src / dst, divided by 2^halvings, less 1/2, kept in whole numbers.
    // For src 8, dst 3, one halving, scale 64 and d = 1: (24 - 6) * 64 = 1152 over 12 is 96, so
    // index 1, weight 32.
    const int64_t numerator = (int64_t(2 * d + 1) * src - (int64_t(dst) << halvings)) * scale;
    const int64_t denominator = int64_t(dst) << (halvings + 1);
    const int64_t at = numerator <= 0 ? 0 : (numerator + denominator / 2) / denominator;
    // Rounding is done before the split, so a weight that rounds up to a full scale carries into
    // the index and stays below scale.
    Position position{int(at / scale), int(at % scale)};
    if (position.index >= width - 1)
        position = {width - 1, 0};
    return position;
}

} // namespace

std::vector<RowTap> row_taps(int src_height, int dst_height)
{
    std::vector<RowTap> taps(std::size_t(std::max(dst_height, 0)));
    for (int d = 0; d < dst_height; ++d) {
        const Position at = centre(d, src_height, dst_height, 0, src_height, 128);
        RowTap &tap = taps[std::size_t(d)];
        tap.first = at.index;
        tap.second = std::min(at.index + 1, src_height - 1);
        tap.weight = at.weight;
    }
    return taps;
}

void AcrossTaps::set_widths(int src, int halvings, int dst)
{
    if (src == source_width && halvings == halved && dst == dst_width)
        return;
    source_width = src;
    halved = halvings;
    dst_width = dst;
    int width = src;
    // Rounds up because halving keeps an odd last sample: 5 becomes 3, then 2.
    for (int i = 0; i < halvings; ++i)
        width = (width + 1) / 2;
    const auto outputs = std::size_t(std::max(dst, 0));
    index.assign(outputs, 0);
    weight.assign(outputs, 0);
    for (int d = 0; d < dst; ++d) {
        const Position at = centre(d, src, dst, halvings, width, 64);
        index[std::size_t(d)] = at.index;
        weight[std::size_t(d)] = uint8_t(at.weight);
    }

    // Rounded up to whole blocks: 20 outputs take 3, the last with 4 spare places.
    const int count = (dst + block - 1) / block;
    block_base.assign(std::size_t(count), 0);
    block_pairs.assign(std::size_t(count) * 2 * block, 0);
    block_weights.assign(std::size_t(count) * 2 * block, 0);
    for (int b = 0; b < count; ++b) {
        // Indexes never fall from left to right, so a block's first is its lowest and the offsets
        // below are not negative.
        const int base = index[std::size_t(b * block)];
        block_base[std::size_t(b)] = base;
        for (int j = 0; j < block; ++j) {
            const int d = b * block + j;
            const std::size_t at = std::size_t(b * 2 * block + 2 * j);
            if (d >= dst) {
                // The pair bytes are already 0, so full weight on the first shows the sample at
                // base.
                block_weights[at] = 64;
                continue;
            }
            const int offset = index[std::size_t(d)] - base;
            // The second of a pair must lie within the 16 bytes at base, so the largest usable
            // offset is 14. One block beyond that drops the block form for the whole row; index
            // and weight stay filled for the per-sample form.
            if (offset + 1 >= 16) {
                block_base.clear();
                block_pairs.clear();
                block_weights.clear();
                return;
            }
            block_pairs[at] = uint8_t(offset);
            block_pairs[at + 1] = uint8_t(offset + 1);
            block_weights[at] = int8_t(64 - weight[std::size_t(d)]);
            block_weights[at + 1] = int8_t(weight[std::size_t(d)]);
        }
    }
}

} // namespace vestra
