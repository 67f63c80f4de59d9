#pragma once

#include <cstdint>
#include <vector>

namespace vestra {

// Where target rows and columns sample their source: bilinear between two
// neighbours, positions taken at pixel centres, the edges repeated.

// A target row between two source rows: weight is the second's share in
// 1/128 (0 to 127); 0 means the first row alone.
struct RowTap
{
    int first = 0;
    int second = 0;
    int weight = 0;
};

std::vector<RowTap> row_taps(int src_height, int dst_height);

// The samples of one row resized across, from src_width samples halved
// `halved` times (averaging pairs, an odd last sample kept) to dst_width. The
// step must stay below two halved samples for the block form: halve while
// the target is half the width or less. Each output blends in[index] and
// in[index + 1] with the second's share in 1/64, so the row read must have
// one readable sample past its end.
struct AcrossTaps
{
    static constexpr int block = 8; // outputs per block

    int source_width = 0;
    int halved = 0;
    int dst_width = 0;
    std::vector<int32_t> index;
    std::vector<uint8_t> weight;
    // The same in blocks of 8 outputs drawn from the 16 samples at base:
    // byte shuffles picking each output's pair, and the pair's weights
    // (first's share, second's share). Empty when a block would reach past
    // 16 samples; the last block's spare outputs repeat the first sample.
    std::vector<int32_t> block_base;
    std::vector<uint8_t> block_pairs;
    std::vector<int8_t> block_weights;

    void set_widths(int src, int halvings, int dst);
    bool has_blocks() const { return !block_base.empty(); }
    int blocks() const { return int(block_base.size()); }
};

} // namespace vestra
