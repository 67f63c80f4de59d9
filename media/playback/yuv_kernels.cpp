/*
 * Holds the portable row operations that resize planar YUV and turn it into RGB32, and picks
 * between them and the vector forms. A caller chooses a path from supported_kernel_paths(), gets
 * its function table from row_kernels() and calls through that for each row. The arithmetic is in
 * whole numbers with fixed rounding, which the vector forms must match byte for byte. The variants
 * with a from argument begin partway along a row, so that a vector form can leave its remainder to
 * them.
 */
#include "media/playback/yuv_kernels.h"

#include "media/playback/scaling_taps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vestra {

const char *kernel_path_name(KernelPath path)
{
    switch (path) {
    case KernelPath::portable:
        return "portable";
    case KernelPath::ssse3:
        return "ssse3";
    case KernelPath::avx2:
        return "avx2";
    case KernelPath::avx512bw:
        return "avx512bw";
    }
    return "?";
}

std::vector<KernelPath> supported_kernel_paths()
{
    std::vector<KernelPath> paths{KernelPath::portable};
#if defined(__x86_64__) || defined(__i386__)
    // Lets __builtin_cpu_supports be used even from a static initialiser that runs before the
    // runtime has set up its processor data.
    __builtin_cpu_init();
    // Both tests matter: the form must have been built in, and this processor must be able to run
    // it. The order of these checks is what puts the fastest last.
    if (ssse3_row_kernels() && __builtin_cpu_supports("ssse3"))
        paths.push_back(KernelPath::ssse3);
    if (avx2_row_kernels() && __builtin_cpu_supports("avx2"))
        paths.push_back(KernelPath::avx2);
    if (avx512bw_row_kernels() && __builtin_cpu_supports("avx512bw"))
        paths.push_back(KernelPath::avx512bw);
#endif
    return paths;
}

YuvCoefficients bt601_coefficients(bool full_range)
{
    const double kr = 0.299;
    const double kb = 0.114;
    const double kg = 1 - kr - kb;
    // Limited range spreads luma 16..235 and chroma 16..240 over the full scale.
    const double y_scale = full_range ? 1.0 : 255.0 / 219.0;
    const double c_scale = full_range ? 1.0 : 255.0 / 224.0;
    // Factors are kept in 1/64. Limited-range u_to_b comes to 129, too large for a signed byte,
    // hence the 16-bit fields.
    const auto q6 = [](double value) { return int16_t(std::lround(value * 64)); };
    YuvCoefficients c;
    // Luma times 257 spreads 0..255 over 0..65535, and dividing by 257 here cancels that. The
    // product's upper 16 bits are then luma in 1/64: limited range gives 19003, full range 16320.
    c.y_mul = uint16_t(std::lround(y_scale * 64 * 65536 / 257));
    c.v_to_r = q6(2 * (1 - kr) * c_scale);
    c.u_to_g = q6(2 * (1 - kb) * kb / kg * c_scale);
    c.v_to_g = q6(2 * (1 - kr) * kr / kg * c_scale);
    c.u_to_b = q6(2 * (1 - kb) * c_scale);
    // 32 is half of 64 and rounds the final shift. Limited range also takes off black, 16 * 255 /
    // 219 * 64 = 1192 when rounded, leaving -1160.
    c.bias = int16_t(32 - (full_range ? 0 : std::lround(16 * y_scale * 64)));
    return c;
}

namespace portable_rows {

void blend(const uint8_t *first, const uint8_t *second, int weight, int width, uint8_t *out)
{
    // Shares add up to 128: 10 and 20 at weight 32 give (960 + 640 + 64) >> 7 = 13.
    const int keep = 128 - weight;
    for (int x = 0; x < width; ++x)
        out[x] = uint8_t((first[x] * keep + second[x] * weight + 64) >> 7);
}

void halve(const uint8_t *in, int width, uint8_t *out)
{
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x)
        out[x] = uint8_t((in[2 * x] + in[2 * x + 1] + 1) >> 1);
    if (width & 1)
        out[pairs] = in[width - 1];
}

void blend_halve(const uint8_t *first, const uint8_t *second, int weight, int width, uint8_t *out)
{
    // The four products add up to 256 shares, so one shift by 8 both blends and halves. Rounding
    // once matters: 0, 0 over 1, 0 at weight 64 gives 192 >> 8 = 0, where blend followed by halve
    // would give 1.
    const int keep = 128 - weight;
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x)
        out[x] = uint8_t((first[2 * x] * keep + second[2 * x] * weight + first[2 * x + 1] * keep
                          + second[2 * x + 1] * weight + 128)
                         >> 8);
    // An odd last column has no partner, so it is blended alone.
    if (width & 1)
        blend(first + width - 1, second + width - 1, weight, 1, out + pairs);
}

void across_from(const uint8_t *in, const AcrossTaps &taps, int from, uint8_t *out)
{
    // Locals: stores through out may alias anything, which would reload the tables.
    const int32_t *index = taps.index.data();
    const uint8_t *weight = taps.weight.data();
    const int width = taps.dst_width;
    for (int x = from; x < width; ++x) {
        const int i = index[x];
        const int w = weight[x];
        // in[i + 1] is read even when its share is 0, which is why the row needs a readable sample
        // past its end.
        out[x] = uint8_t((in[i] * (64 - w) + in[i + 1] * w + 32) >> 6);
    }
}

void across(const uint8_t *in, const AcrossTaps &taps, uint8_t *out)
{
    across_from(in, taps, 0, out);
}

namespace {

// A known shift, and rows that do not overlap, let the compiler vectorise the loop.
template <int Shift>
void to_rgb32_shift(const uint8_t *__restrict y, const uint8_t *__restrict u,
                    const uint8_t *__restrict v, int from, int width, const YuvCoefficients &c,
                    uint8_t *__restrict out)
{
    // Locals: stores through out may alias anything, which would reload c.
    const int y_mul = c.y_mul;
    const int v_to_r = c.v_to_r;
    const int u_to_g = c.u_to_g;
    const int v_to_g = c.v_to_g;
    const int u_to_b = c.u_to_b;
    const int bias = c.bias;
    // The shift comes before the clamp, so sums below 0 or above 255 end at the limits instead of
    // wrapping into the neighbouring channel.
    const auto channel = [](int value) { return uint32_t(std::clamp(value >> 6, 0, 255)); };
    for (int x = from; x < width; ++x) {
        // Limited-range white, Y = 235, gives 17512 - 1160 = 16352, and >> 6 makes 255; black, Y =
        // 16, gives 1192 - 1160 = 32, which makes 0.
        const int yy = ((y[x] * 257 * y_mul) >> 16) + bias;
        // Chroma is repeated, not interpolated: with a shift of 1, pixels 4 and 5 both read sample
        // 2. A value of 128 adds no colour.
        const int cu = u[x >> Shift] - 128;
        const int cv = v[x >> Shift] - 128;
        const uint32_t pixel = channel(yy + cu * u_to_b)
                               | channel(yy - cu * u_to_g - cv * v_to_g) << 8
                               | channel(yy + cv * v_to_r) << 16 | 0xff000000u;
        // QImage's RGB32 is 0xffRRGGBB in the machine's own byte order.
        std::memcpy(out + 4 * x, &pixel, 4);
    }
}

} // namespace

void to_rgb32_from(const uint8_t *y, const uint8_t *u, const uint8_t *v, int from, int width,
                   int chroma_shift, const YuvCoefficients &c, uint8_t *out)
{
    // Turns the run-time shift into a compile-time one; a value other than 0 or 1 is handled as 2.
    switch (chroma_shift) {
    case 0:
        return to_rgb32_shift<0>(y, u, v, from, width, c, out);
    case 1:
        return to_rgb32_shift<1>(y, u, v, from, width, c, out);
    default:
        return to_rgb32_shift<2>(y, u, v, from, width, c, out);
    }
}

void to_rgb32(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width, int chroma_shift,
              const YuvCoefficients &c, uint8_t *out)
{
    to_rgb32_from(y, u, v, 0, width, chroma_shift, c, out);
}

} // namespace portable_rows

const RowKernels &row_kernels(KernelPath path)
{
    static const RowKernels portable{portable_rows::blend, portable_rows::halve,
                                     portable_rows::blend_halve, portable_rows::across,
                                     portable_rows::to_rgb32};
    const RowKernels *chosen = nullptr;
    if (path == KernelPath::ssse3)
        chosen = ssse3_row_kernels();
    else if (path == KernelPath::avx2)
        chosen = avx2_row_kernels();
    else if (path == KernelPath::avx512bw)
        chosen = avx512bw_row_kernels();
    // A form that was not built falls back to the portable one. The processor is not asked here,
    // so path should come from supported_kernel_paths().
    return chosen ? *chosen : portable;
}

} // namespace vestra
