#pragma once

#include <cstdint>
#include <vector>

namespace vestra {

struct AcrossTaps;

// The row operations of resizing planar 8-bit YUV pictures and turning them
// into 32-bit RGB, in one portable form and in vector forms chosen by what
// the processor offers. Every form gives the same bytes.
enum class KernelPath {
    portable,
    ssse3,
    avx2,
    avx512bw,
};

const char *kernel_path_name(KernelPath path);
// The forms this processor runs, the fastest last.
std::vector<KernelPath> supported_kernel_paths();

// BT.601 YUV to RGB in fixed point: yy = Y * 257 * y_mul >> 16 is the luma
// in 1/64, each channel is (yy + chroma terms + bias) >> 6, with U and V
// taken less 128.
struct YuvCoefficients
{
    uint16_t y_mul = 0;
    int16_t v_to_r = 0;
    int16_t u_to_g = 0; // subtracted
    int16_t v_to_g = 0; // subtracted
    int16_t u_to_b = 0;
    int16_t bias = 0; // rounding less the black level
};

YuvCoefficients bt601_coefficients(bool full_range);

struct RowKernels
{
    // out = first blended with second, weight being second's share in 1/128 (1 to 127).
    void (*blend)(const uint8_t *first, const uint8_t *second, int weight, int width, uint8_t *out);
    // Averages pairs of samples; an odd last sample is kept. (width + 1) / 2 come out.
    void (*halve)(const uint8_t *in, int width, uint8_t *out);
    // blend and halve in one pass, rounding once.
    void (*blend_halve)(const uint8_t *first, const uint8_t *second, int weight, int width,
                        uint8_t *out);
    // Resizes a row across; in must be readable 16 samples past its last sample,
    // and out writable up to a whole block of 8 outputs.
    void (*across)(const uint8_t *in, const AcrossTaps &taps, uint8_t *out);
    // width pixels to B, G, R, 255 bytes; U and V hold one sample per
    // 1 << chroma_shift pixels.
    void (*to_rgb32)(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width,
                     int chroma_shift, const YuvCoefficients &c, uint8_t *out);
};

const RowKernels &row_kernels(KernelPath path);

// The portable forms, also used by the vector forms for row ends.
namespace portable_rows {
void blend(const uint8_t *first, const uint8_t *second, int weight, int width, uint8_t *out);
void halve(const uint8_t *in, int width, uint8_t *out);
void blend_halve(const uint8_t *first, const uint8_t *second, int weight, int width, uint8_t *out);
void across(const uint8_t *in, const AcrossTaps &taps, uint8_t *out);
void across_from(const uint8_t *in, const AcrossTaps &taps, int from, uint8_t *out);
void to_rgb32(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width, int chroma_shift,
              const YuvCoefficients &c, uint8_t *out);
void to_rgb32_from(const uint8_t *y, const uint8_t *u, const uint8_t *v, int from, int width,
                   int chroma_shift, const YuvCoefficients &c, uint8_t *out);
} // namespace portable_rows

// The vector forms (yuv_kernels_x86.cpp); null where not built.
const RowKernels *ssse3_row_kernels();
const RowKernels *avx2_row_kernels();
const RowKernels *avx512bw_row_kernels();

} // namespace vestra
