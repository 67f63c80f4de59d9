#pragma once

#include <cstdint>
#include <vector>

namespace vestra {

// Resizes one 8-bit picture plane in height, blending the two nearest source
// rows of each target row (bilinear), and when asked halves it across,
// averaging pairs of samples. Whole rows at a time, which the compiler
// vectorises: done first, it leaves the resizing across each row only the
// rows that come out, and no more than a halving to do.
class RowResampler
{
public:
    // Builds the row table when the heights change.
    void set_heights(int src_height, int dst_height);
    // width is the source's; halved rows are (width + 1) / 2 samples wide.
    void resample(const uint8_t *src, int src_stride, int width, bool halve, uint8_t *dst,
                  int dst_stride);

private:
    // A target row between two source rows: weight is the second's share in 1/256.
    struct Tap
    {
        int first = 0;
        int second = 0;
        int weight = 0;
    };

    int src_height_ = -1;
    int dst_height_ = -1;
    std::vector<Tap> rows_;
    std::vector<uint8_t> line_; // a blended row before halving
};

} // namespace vestra
