// The vector forms of the row operations, built for SSSE3, AVX2 and AVX-512BW whatever
// the compiler's baseline: they run only when the processor says it has them.
#include "media/playback/scaling_taps.h"
#include "media/playback/yuv_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace vestra {
namespace {

// Compiling per function lets these intrinsics be used without raising the baseline for the rest
// of the build. The wider forms hand their remainders to narrower ones, so a processor running the
// AVX-512BW set also runs AVX2 and SSSE3 code.
#define VESTRA_SSSE3 __attribute__((target("ssse3")))
#define VESTRA_AVX2 __attribute__((target("avx2")))
// avx2 is named too because these functions mix 256-bit intrinsics with the 512-bit ones, for
// instance to load 32 colour samples or to pass the last blocks to across_blocks_avx2.
#define VESTRA_AVX512BW __attribute__((target("avx2,avx512f,avx512bw")))

// ---- SSSE3: 16 samples or 8 pixels a step

VESTRA_SSSE3 void blend_ssse3(const uint8_t *first, const uint8_t *second, int weight, int width,
                              uint8_t *out)
{
    // Each 16-bit lane holds two signed byte weights: 128 - weight in the low byte for first,
    // weight in the high byte for second, matching the a, b byte order that unpacking produces. A
    // byte of 128 would read as -128, so weight has to be 1 to 127. The largest sum, 255 * 128 =
    // 32640, then still fits a signed 16-bit lane.
    const __m128i weights = _mm_set1_epi16(int16_t((weight << 8) | (128 - weight)));
    const __m128i round7 = _mm_set1_epi16(256); // (x * 256 + 2^14) >> 15 == (x + 64) >> 7
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(first + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(second + x));
        // maddubs takes its unsigned operand first and its signed one second, so samples and
        // weights can't be swapped. Example: samples 100 and 200 with weight 32 give 100 * 96 +
        // 200 * 32 = 16000, and (16000 + 64) >> 7 = 125.
        const __m128i lo =
            _mm_mulhrs_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weights), round7);
        const __m128i hi =
            _mm_mulhrs_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weights), round7);
        // lo holds samples 0-7 and hi 8-15, so packing the two restores the row order.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(lo, hi));
    }
    // The remaining 0 to 15 samples are done one by one, because a full load here could run past
    // the end of either row.
    portable_rows::blend(first + x, second + x, weight, width - x, out + x);
}

// width counts input samples; a step turns 32 of them into 16 outputs. Multiplying by ones makes
// maddubs add neighbouring samples, at most 510, and averaging that sum with zero computes (sum +
// 1) >> 1, so halves round up: 10 and 13 give 23, then 12.
VESTRA_SSSE3 void halve_ssse3(const uint8_t *in, int width, uint8_t *out)
{
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; 2 * x + 32 <= width; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 2 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 2 * x + 16));
        const __m128i lo = _mm_avg_epu16(_mm_maddubs_epi16(a, ones), zero);
        const __m128i hi = _mm_avg_epu16(_mm_maddubs_epi16(b, ones), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(lo, hi));
    }
    // Up to 31 input samples remain, possibly an odd number; the portable form decides what
    // becomes of a last sample without a partner.
    portable_rows::halve(in + 2 * x, width - 2 * x, out + x);
}

// Blended pairs of samples summed, in 1/256, rounded: at most 2 * 255 * 128
// + 128, which fits 16 bits unsigned.
VESTRA_SSSE3 inline __m128i blended_pairs_ssse3(const uint8_t *first, const uint8_t *second,
                                                __m128i weights)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(second));
    // The horizontal add has to be the wrapping one: a sum can reach 65280, above the signed
    // limit, and a saturating add would clamp it at 32767. The wrapped bits are the right unsigned
    // value.
    const __m128i sums = _mm_hadd_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weights),
                                        _mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weights));
    // The shift must be logical, since the sums are unsigned. It divides by 128 for the weights
    // and by 2 for the average in one go; the largest case, 65280 + 128 = 65408, gives 255.
    return _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(128)), 8);
}

// Blending and halving in one pass rounds once, so the result can differ from blend followed by
// halve. With weight 64, first samples 1, 0 and second samples 0, 0, the sum is 64 and (64 + 128)
// >> 8 = 0, while two separate roundings would give 1.
VESTRA_SSSE3 void blend_halve_ssse3(const uint8_t *first, const uint8_t *second, int weight,
                                    int width, uint8_t *out)
{
    // Same layout and same 1 to 127 range for weight as in blend_ssse3.
    const __m128i weights = _mm_set1_epi16(int16_t((weight << 8) | (128 - weight)));
    int x = 0;
    for (; 2 * x + 32 <= width; x += 16) {
        const __m128i lo = blended_pairs_ssse3(first + 2 * x, second + 2 * x, weights);
        const __m128i hi = blended_pairs_ssse3(first + 2 * x + 16, second + 2 * x + 16, weights);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(lo, hi));
    }
    portable_rows::blend_halve(first + 2 * x, second + 2 * x, weight, width - 2 * x, out + x);
}

// The block tables in locals: stores through out may alias anything, which
// would reload them from the taps at every block.
struct Blocks
{
    // For block b, base[b] is the offset in the input row of the 16 samples it draws on. The pairs
    // and weights tables hold 16 bytes per block, two for each of its 8 outputs.
    const int32_t *base;
    const uint8_t *pairs;
    const int8_t *weights;
    int count;
    // Copies pointers, not tables: the taps must outlive this object and their tables must not be
    // resized while it is in use.
    explicit Blocks(const AcrossTaps &taps)
        : base(taps.block_base.data())
        , pairs(taps.block_pairs.data())
        , weights(taps.block_weights.data())
        , count(taps.blocks())
    {}
};

// Makes 8 output samples as 16-bit lanes. The shuffle picks two input samples per output and
// maddubs weighs and adds them, with signed weights in 1/64. Samples 80 and 120 with weights 48
// and 16 give 5760, and (5760 + 32) >> 6 = 90.
VESTRA_SSSE3 inline __m128i across_block_ssse3(const uint8_t *in, const Blocks &blocks, int b)
{
    const __m128i round6 = _mm_set1_epi16(512); // (x + 32) >> 6
    // Loads 16 samples whichever of them the shuffle picks, so in must be readable for 16 bytes
    // from base[b].
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + blocks.base[b]));
    const __m128i pairs = _mm_shuffle_epi8(
        samples, _mm_loadu_si128(reinterpret_cast<const __m128i *>(blocks.pairs + 16 * b)));
    const __m128i weights =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(blocks.weights + 16 * b));
    return _mm_mulhrs_epi16(_mm_maddubs_epi16(pairs, weights), round6);
}

VESTRA_SSSE3 void across_ssse3(const uint8_t *in, const AcrossTaps &taps, uint8_t *out)
{
    // Without block tables there is nothing to index, so the whole row takes the portable path.
    if (!taps.has_blocks()) {
        portable_rows::across(in, taps, out);
        return;
    }
    const Blocks blocks(taps);
    for (int b = 0; b < blocks.count; ++b) {
        const __m128i values = across_block_ssse3(in, blocks, b);
        // Clamps to bytes and stores the low 8. Every block writes a full 8 bytes, so out needs
        // room for 8 * count bytes.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 8 * b),
                         _mm_packus_epi16(values, values));
    }
}

// The chroma of 8 pixels from one sample per 1 << Shift pixels, as 16-bit lanes.
template <int Shift> VESTRA_SSSE3 inline __m128i chroma8_ssse3(const uint8_t *c)
{
    if constexpr (Shift == 0) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(c)),
                                 _mm_setzero_si128());
    } else {
        // Copies just the 4 or 2 samples that 8 pixels need, so no chroma past them is read. The
        // copy fills the low bytes of the integer, which become bytes 0 onwards of the vector.
        int32_t bytes = 0;
        std::memcpy(&bytes, c, 8 >> Shift);
        // A shuffle index of -1 has its top bit set and yields a zero byte, so one shuffle both
        // repeats the samples and widens them to 16 bits. With Shift 2, two samples become four
        // lanes of the first and four of the second.
        const __m128i spread =
            Shift == 1 ? _mm_setr_epi8(0, -1, 0, -1, 1, -1, 1, -1, 2, -1, 2, -1, 3, -1, 3, -1)
                       : _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1);
        return _mm_shuffle_epi8(_mm_cvtsi32_si128(bytes), spread);
    }
}

// Works in 1/64 units in 16-bit lanes. The low-half multiplies need chroma products that fit a
// signed lane, which coefficients from 0 to 256 guarantee for chroma of -128 to 127. With y_mul
// 16320, bias 32 and u_to_b 113, Y 100 gives 6399 + 32 = 6431; U 138 adds 10 * 113 = 1130, and
// 7561 >> 6 makes blue 118.
template <int Shift>
VESTRA_SSSE3 void to_rgb32_ssse3_shift(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                       int width, const YuvCoefficients &c, uint8_t *out)
{
    // The cast keeps the 16 bits as they are; the unsigned high multiply below reads them as
    // unsigned, so values above 32767 work.
    const __m128i y_mul = _mm_set1_epi16(int16_t(c.y_mul));
    const __m128i v_to_r = _mm_set1_epi16(c.v_to_r);
    const __m128i u_to_g = _mm_set1_epi16(c.u_to_g);
    const __m128i v_to_g = _mm_set1_epi16(c.v_to_g);
    const __m128i u_to_b = _mm_set1_epi16(c.u_to_b);
    const __m128i bias = _mm_set1_epi16(c.bias);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi16(255);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i luma = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(y + x));
        // Unpacking luma with itself puts the byte in both halves of the lane, which is Y * 257.
        // That uses the full 16-bit range, so the high half of the product keeps more precision
        // than Y alone would.
        const __m128i yy =
            _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(luma, luma), y_mul), bias);
        // Chroma is centred on 128, so subtracting it gives the signed range -128 to 127.
        const __m128i cu = _mm_sub_epi16(chroma8_ssse3<Shift>(u + (x >> Shift)), half);
        const __m128i cv = _mm_sub_epi16(chroma8_ssse3<Shift>(v + (x >> Shift)), half);
        // Blue and red use saturating adds: a sum past 32767 stays at 32767, and 32767 >> 6 = 511
        // is then clamped to 255 by the pack. A wrapping add would turn such a bright pixel
        // negative and so black.
        const __m128i b = _mm_srai_epi16(_mm_adds_epi16(yy, _mm_mullo_epi16(cu, u_to_b)), 6);
        // Green uses wrapping subtraction, so the coefficients must keep yy less both terms within
        // a signed 16-bit lane.
        const __m128i g =
            _mm_srai_epi16(_mm_sub_epi16(_mm_sub_epi16(yy, _mm_mullo_epi16(cu, u_to_g)),
                                         _mm_mullo_epi16(cv, v_to_g)),
                           6);
        const __m128i r = _mm_srai_epi16(_mm_adds_epi16(yy, _mm_mullo_epi16(cv, v_to_r)), 6);
        // The packs clamp to 0-255. Interleaving br with ga gives b, g pairs and r, a pairs, and
        // interleaving those as 16-bit units gives the bytes of a pixel in the order blue, green,
        // red, 255.
        const __m128i br = _mm_packus_epi16(b, r);
        const __m128i ga = _mm_packus_epi16(g, alpha);
        const __m128i bg = _mm_unpacklo_epi8(br, ga);
        const __m128i ra = _mm_unpackhi_epi8(br, ga);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * x), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * x + 16), _mm_unpackhi_epi16(bg, ra));
    }
    // Takes the row starts and the position x rather than advanced pointers, and finishes pixels x
    // to width - 1.
    portable_rows::to_rgb32_from(y, u, v, x, width, Shift, c, out);
}

// Turns the runtime shift into a template argument, so the chroma spreading is settled at compile
// time and not inside the loop. Other shifts go to the portable form.
VESTRA_SSSE3 void to_rgb32_ssse3(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width,
                                 int chroma_shift, const YuvCoefficients &c, uint8_t *out)
{
    switch (chroma_shift) {
    case 0:
        return to_rgb32_ssse3_shift<0>(y, u, v, width, c, out);
    case 1:
        return to_rgb32_ssse3_shift<1>(y, u, v, width, c, out);
    case 2:
        return to_rgb32_ssse3_shift<2>(y, u, v, width, c, out);
    default:
        return portable_rows::to_rgb32(y, u, v, width, chroma_shift, c, out);
    }
}

// ---- AVX2: 32 samples or 16 pixels a step; row ends go to the SSSE3 forms

VESTRA_AVX2 void blend_avx2(const uint8_t *first, const uint8_t *second, int weight, int width,
                            uint8_t *out)
{
    const __m256i weights = _mm256_set1_epi16(int16_t((weight << 8) | (128 - weight)));
    const __m256i round7 = _mm256_set1_epi16(256);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(first + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(second + x));
        // Unpacking and packing within each 128-bit lane keeps the order.
        const __m256i lo =
            _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights), round7);
        const __m256i hi =
            _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights), round7);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_packus_epi16(lo, hi));
    }
    // At most 31 samples are left: the SSSE3 form takes 16 of them if it can, then passes the rest
    // to the portable one.
    blend_ssse3(first + x, second + x, weight, width - x, out + x);
}

// As halve_ssse3, 64 input samples to 32 outputs. Packing leaves the quarters as lo low, hi low,
// lo high, hi high; the control 0xd8 selects quarters 0, 2, 1, 3, which puts both halves of lo
// before those of hi.
VESTRA_AVX2 void halve_avx2(const uint8_t *in, int width, uint8_t *out)
{
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; 2 * x + 64 <= width; x += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 2 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 2 * x + 32));
        const __m256i lo = _mm256_avg_epu16(_mm256_maddubs_epi16(a, ones), zero);
        const __m256i hi = _mm256_avg_epu16(_mm256_maddubs_epi16(b, ones), zero);
        // Packing interleaves the lanes: put the quarters back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8));
    }
    halve_ssse3(in + 2 * x, width - 2 * x, out + x);
}

VESTRA_AVX2 inline __m256i blended_pairs_avx2(const uint8_t *first, const uint8_t *second,
                                              __m256i weights)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(first));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(second));
    // Within each lane: samples 0-7 and 8-15 blended, then their pairs summed in order.
    const __m256i sums =
        _mm256_hadd_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights),
                          _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights));
    // The same unsigned reading of the sums as in blended_pairs_ssse3, hence the logical shift.
    return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(128)), 8);
}

// lo holds outputs 0-7 and 8-15 in its lanes and hi 16-23 and 24-31, so packing gives the same
// interleaving as in halve_avx2 and needs the same permutation.
VESTRA_AVX2 void blend_halve_avx2(const uint8_t *first, const uint8_t *second, int weight,
                                  int width, uint8_t *out)
{
    const __m256i weights = _mm256_set1_epi16(int16_t((weight << 8) | (128 - weight)));
    int x = 0;
    for (; 2 * x + 64 <= width; x += 32) {
        const __m256i lo = blended_pairs_avx2(first + 2 * x, second + 2 * x, weights);
        const __m256i hi = blended_pairs_avx2(first + 2 * x + 32, second + 2 * x + 32, weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8));
    }
    blend_halve_ssse3(first + 2 * x, second + 2 * x, weight, width - 2 * x, out + x);
}

// Blocks b and b + 1, one per 128-bit lane, each from its own 16 samples.
VESTRA_AVX2 inline __m256i across_two_avx2(const uint8_t *in, const Blocks &blocks, int b)
{
    // The input offsets of two blocks are independent, so their samples are loaded separately. The
    // shuffle works within 128-bit lanes, which keeps the indices 0 to 15 of each block relative
    // to its own samples.
    const __m256i samples = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + blocks.base[b]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + blocks.base[b + 1])), 1);
    // The tables of consecutive blocks lie next to each other, so one 32-byte load serves both.
    const __m256i pairs = _mm256_shuffle_epi8(
        samples, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(blocks.pairs + 16 * b)));
    const __m256i weights =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(blocks.weights + 16 * b));
    return _mm256_mulhrs_epi16(_mm256_maddubs_epi16(pairs, weights), _mm256_set1_epi16(512));
}

// The blocks from b on.
VESTRA_AVX2 inline void across_blocks_avx2(const uint8_t *in, const Blocks &blocks, int b,
                                           uint8_t *out)
{
    // Four blocks make 32 outputs. Seven blocks, for example, run as one group of four, one pair
    // and one single block.
    for (; b + 4 <= blocks.count; b += 4) {
        // Packing gives blocks b, b + 2 | b + 1, b + 3: put them in order.
        const __m256i packed =
            _mm256_packus_epi16(across_two_avx2(in, blocks, b), across_two_avx2(in, blocks, b + 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * b),
                            _mm256_permute4x64_epi64(packed, 0xd8));
    }
    if (b + 2 <= blocks.count) {
        const __m256i values = across_two_avx2(in, blocks, b);
        // Packing values with itself gives block b twice in the low lane and b + 1 twice in the
        // high one. The control 0x08 brings quarters 0 and 2 together in the low half, ready for a
        // 16-byte store.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(values, values), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * b), _mm256_castsi256_si128(packed));
        b += 2;
    }
    // At most one block can be left here, and it needs only the 128-bit form.
    if (b < blocks.count) {
        const __m128i values = across_block_ssse3(in, blocks, b);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 8 * b),
                         _mm_packus_epi16(values, values));
    }
}

VESTRA_AVX2 void across_avx2(const uint8_t *in, const AcrossTaps &taps, uint8_t *out)
{
    if (!taps.has_blocks()) {
        portable_rows::across(in, taps, out);
        return;
    }
    // The temporary Blocks lives until the call returns, so passing it by reference is enough.
    across_blocks_avx2(in, Blocks(taps), 0, out);
}

// The chroma of 16 pixels, reading exactly 16, 8 or 4 bytes for shifts 0, 1 and 2. Samples are
// repeated as bytes before widening, because the widening runs straight across both lanes and so
// keeps pixel order.
template <int Shift> VESTRA_AVX2 inline __m256i chroma16_avx2(const uint8_t *c)
{
    if constexpr (Shift == 0) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(c)));
    } else if constexpr (Shift == 1) {
        const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(c));
        return _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(samples, samples));
    } else {
        int32_t bytes = 0;
        std::memcpy(&bytes, c, 4);
        const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
        return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(_mm_cvtsi32_si128(bytes), spread));
    }
}

// The coefficients repeated across 16-bit lanes, set up once per row. y_mul holds unsigned bits
// and is meant for the unsigned high multiply; the chroma factors go through the low multiply.
struct RgbConstants
{
    __m256i y_mul, v_to_r, u_to_g, v_to_g, u_to_b, bias, half, alpha;
};

VESTRA_AVX2 inline RgbConstants rgb_constants(const YuvCoefficients &c)
{
    return {_mm256_set1_epi16(int16_t(c.y_mul)),
            _mm256_set1_epi16(c.v_to_r),
            _mm256_set1_epi16(c.u_to_g),
            _mm256_set1_epi16(c.v_to_g),
            _mm256_set1_epi16(c.u_to_b),
            _mm256_set1_epi16(c.bias),
            _mm256_set1_epi16(128),
            _mm256_set1_epi16(255)};
}

// Y * 257 (the byte in both halves) to luma in 1/64 with the bias.
VESTRA_AVX2 inline __m256i luma_avx2(__m256i y257, const RgbConstants &k)
{
    return _mm256_add_epi16(_mm256_mulhi_epu16(y257, k.y_mul), k.bias);
}

// 16 pixels from luma and chroma terms: the first 8 of each 128-bit lane go to
// low, the second 8 to high.
VESTRA_AVX2 inline void store_pixels_avx2(__m256i yy, __m256i to_b, __m256i to_g, __m256i to_r,
                                          const RgbConstants &k, uint8_t *low, uint8_t *high)
{
    // Saturating for blue and red, as in to_rgb32_ssse3_shift. Green takes one combined term; with
    // wrapping arithmetic, subtracting the sum equals subtracting the two terms in turn, so the
    // result matches the SSSE3 form.
    const __m256i b = _mm256_srai_epi16(_mm256_adds_epi16(yy, to_b), 6);
    const __m256i g = _mm256_srai_epi16(_mm256_sub_epi16(yy, to_g), 6);
    const __m256i r = _mm256_srai_epi16(_mm256_adds_epi16(yy, to_r), 6);
    const __m256i br = _mm256_packus_epi16(b, r);
    const __m256i ga = _mm256_packus_epi16(g, k.alpha);
    const __m256i bg = _mm256_unpacklo_epi8(br, ga);
    const __m256i ra = _mm256_unpackhi_epi8(br, ga);
    // Pixels 0-3 of each lane in lo, 4-7 in hi.
    const __m256i lo = _mm256_unpacklo_epi16(bg, ra);
    const __m256i hi = _mm256_unpackhi_epi16(bg, ra);
    // Control 0x20 joins the two low lanes and 0x31 the two high ones, so each 32-byte store holds
    // 8 consecutive pixels.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(low), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(high), _mm256_permute2x128_si256(lo, hi, 0x31));
}

template <int Shift>
VESTRA_AVX2 void to_rgb32_avx2_shift(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                     int width, const YuvCoefficients &c, uint8_t *out)
{
    const RgbConstants k = rgb_constants(c);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i luma =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(y + x)));
        // The widening load has already put the pixels in order across the lanes, so Y * 257 is
        // built by shift and or; unpacking here would need wider input.
        const __m256i yy = luma_avx2(_mm256_or_si256(luma, _mm256_slli_epi16(luma, 8)), k);
        const __m256i cu = _mm256_sub_epi16(chroma16_avx2<Shift>(u + (x >> Shift)), k.half);
        const __m256i cv = _mm256_sub_epi16(chroma16_avx2<Shift>(v + (x >> Shift)), k.half);
        // Here the lanes hold pixels 0-7 and 8-15, so the two destinations are adjacent 32-byte
        // pieces.
        store_pixels_avx2(
            yy, _mm256_mullo_epi16(cu, k.u_to_b),
            _mm256_add_epi16(_mm256_mullo_epi16(cu, k.u_to_g), _mm256_mullo_epi16(cv, k.v_to_g)),
            _mm256_mullo_epi16(cv, k.v_to_r), k, out + 4 * x, out + 4 * x + 32);
    }
    // x is a multiple of 16, so x >> Shift is exact and the advanced chroma pointers still line up
    // with the luma. At most 15 pixels are left.
    to_rgb32_ssse3_shift<Shift>(y + x, u + (x >> Shift), v + (x >> Shift), width - x, c,
                                out + 4 * x);
}

// Colour shared by pixel pairs: 32 pixels a step, the colour terms worked
// out once per pair.
VESTRA_AVX2 void to_rgb32_avx2_pairs(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                     int width, const YuvCoefficients &c, uint8_t *out)
{
    const RgbConstants k = rgb_constants(c);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // Unpacking within lanes: pixels 0-7 and 16-23 in a, 8-15 and 24-31 in b.
        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(y + x));
        const __m256i yy_a = luma_avx2(_mm256_unpacklo_epi8(luma, luma), k);
        const __m256i yy_b = luma_avx2(_mm256_unpackhi_epi8(luma, luma), k);
        // Colour samples 0-7 and 8-15 in the lanes; spread to pairs in the same order.
        const __m256i cu = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(u + x / 2))),
            k.half);
        const __m256i cv = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(v + x / 2))),
            k.half);
        // The multiplies run on 16 colour samples for 32 pixels; doubling the products afterwards
        // halves the multiplication work compared with spreading the samples first.
        const __m256i to_b = _mm256_mullo_epi16(cu, k.u_to_b);
        const __m256i to_g =
            _mm256_add_epi16(_mm256_mullo_epi16(cu, k.u_to_g), _mm256_mullo_epi16(cv, k.v_to_g));
        const __m256i to_r = _mm256_mullo_epi16(cv, k.v_to_r);
        // The low unpack doubles colour samples 0-3 and 8-11, matching pixels 0-7 and 16-23 in
        // yy_a. The second destination is therefore 16 pixels, or 64 bytes, further on.
        store_pixels_avx2(yy_a, _mm256_unpacklo_epi16(to_b, to_b),
                          _mm256_unpacklo_epi16(to_g, to_g), _mm256_unpacklo_epi16(to_r, to_r), k,
                          out + 4 * x, out + 4 * x + 64);
        // The high unpack covers samples 4-7 and 12-15 for pixels 8-15 and 24-31, which fill the
        // two gaps left by the call above.
        store_pixels_avx2(yy_b, _mm256_unpackhi_epi16(to_b, to_b),
                          _mm256_unpackhi_epi16(to_g, to_g), _mm256_unpackhi_epi16(to_r, to_r), k,
                          out + 4 * x + 32, out + 4 * x + 96);
    }
    // Up to 31 pixels remain; this does 16 of them if it can and leaves the others to the SSSE3
    // form. x is even, so x / 2 is exact.
    to_rgb32_avx2_shift<1>(y + x, u + x / 2, v + x / 2, width - x, c, out + 4 * x);
}

VESTRA_AVX2 void to_rgb32_avx2(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width,
                               int chroma_shift, const YuvCoefficients &c, uint8_t *out)
{
    switch (chroma_shift) {
    case 0:
        return to_rgb32_avx2_shift<0>(y, u, v, width, c, out);
    case 1:
        return to_rgb32_avx2_pairs(y, u, v, width, c, out);
    case 2:
        return to_rgb32_avx2_shift<2>(y, u, v, width, c, out);
    default:
        return portable_rows::to_rgb32(y, u, v, width, chroma_shift, c, out);
    }
}

// ---- AVX-512BW: 64 samples or 64 pixels a step; row ends go to the AVX2 forms

// Packing within 128-bit lanes leaves the quarters of lo and hi interleaved:
// put them back in order.
VESTRA_AVX512BW inline __m512i packed_in_order_avx512(__m512i lo, __m512i hi)
{
    // The set lists indices from the highest down, so the result takes quarters 0, 2, 4, 6 and
    // then 1, 3, 5, 7: after the pack, the even quarters come from lo and the odd ones from hi.
    return _mm512_permutexvar_epi64(_mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0),
                                    _mm512_packus_epi16(lo, hi));
}

VESTRA_AVX512BW void blend_avx512(const uint8_t *first, const uint8_t *second, int weight,
                                  int width, uint8_t *out)
{
    const __m512i weights = _mm512_set1_epi16(int16_t((weight << 8) | (128 - weight)));
    const __m512i round7 = _mm512_set1_epi16(256);
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i a = _mm512_loadu_si512(first + x);
        const __m512i b = _mm512_loadu_si512(second + x);
        // Unpacking and packing within each 128-bit lane keeps the order.
        const __m512i lo =
            _mm512_mulhrs_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b), weights), round7);
        const __m512i hi =
            _mm512_mulhrs_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b), weights), round7);
        _mm512_storeu_si512(out + x, _mm512_packus_epi16(lo, hi));
    }
    // Up to 63 samples go down the chain of AVX2, SSSE3 and portable forms.
    blend_avx2(first + x, second + x, weight, width - x, out + x);
}

// Takes 128 input samples to 64 outputs a step, with the pair sums and rounding of halve_ssse3.
VESTRA_AVX512BW void halve_avx512(const uint8_t *in, int width, uint8_t *out)
{
    const __m512i ones = _mm512_set1_epi8(1);
    const __m512i zero = _mm512_setzero_si512();
    int x = 0;
    for (; 2 * x + 128 <= width; x += 64) {
        const __m512i a = _mm512_loadu_si512(in + 2 * x);
        const __m512i b = _mm512_loadu_si512(in + 2 * x + 64);
        const __m512i lo = _mm512_avg_epu16(_mm512_maddubs_epi16(a, ones), zero);
        const __m512i hi = _mm512_avg_epu16(_mm512_maddubs_epi16(b, ones), zero);
        _mm512_storeu_si512(out + x, packed_in_order_avx512(lo, hi));
    }
    halve_avx2(in + 2 * x, width - 2 * x, out + x);
}

// The lowest n bits (0 to 64): the bytes of a masked load or store.
VESTRA_AVX512BW inline __mmask64 low_bits(int n)
{
    // Shifting a 64-bit value by 64 is undefined in C++, so the full mask is a case of its own.
    // For the rest, n = 5 gives 31 and n = 0 gives an empty mask.
    return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
}

// As blended_pairs_ssse3; without a horizontal add, the pairs are summed to
// 32 bits and packed back within each lane, which keeps their order.
VESTRA_AVX512BW inline __m512i blended_pairs_avx512(__m512i a, __m512i b, __m512i weights)
{
    const __m512i ones = _mm512_set1_epi16(1);
    // Each blended sample is at most 255 * 128: positive as a signed 16-bit value.
    const __m512i lo =
        _mm512_madd_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b), weights), ones);
    const __m512i hi =
        _mm512_madd_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b), weights), ones);
    // The sums reach 65280, so the pack to 16 bits must be the unsigned one; a signed pack would
    // clamp them at 32767.
    const __m512i sums = _mm512_packus_epi32(lo, hi);
    return _mm512_srli_epi16(_mm512_add_epi16(sums, _mm512_set1_epi16(128)), 8);
}

// Unlike blend_avx512, this finishes its row itself: masked loads and a masked store handle the
// remaining whole pairs in one more step, and an odd last sample is blended alone.
VESTRA_AVX512BW void blend_halve_avx512(const uint8_t *first, const uint8_t *second, int weight,
                                        int width, uint8_t *out)
{
    const __m512i weights = _mm512_set1_epi16(int16_t((weight << 8) | (128 - weight)));
    int x = 0;
    for (; 2 * x + 128 <= width; x += 64) {
        const __m512i lo = blended_pairs_avx512(_mm512_loadu_si512(first + 2 * x),
                                                _mm512_loadu_si512(second + 2 * x), weights);
        const __m512i hi = blended_pairs_avx512(_mm512_loadu_si512(first + 2 * x + 64),
                                                _mm512_loadu_si512(second + 2 * x + 64), weights);
        _mm512_storeu_si512(out + x, packed_in_order_avx512(lo, hi));
    }
    // The row's end through masks: nothing past it is read or written.
    const int pairs = (width - 2 * x) / 2; // 0 to 63
    // With 100 samples left there are 50 pairs: low covers 64 bytes, high the other 36, and 50
    // bytes are stored. Samples masked out load as zero, and their outputs are not written.
    if (pairs > 0) {
        const __mmask64 low = low_bits(2 * pairs);
        // The max keeps the count from going negative when the rest fits the first 64 bytes. The
        // mask is then empty, and the masked load touches no memory even though its address may
        // lie past the row.
        const __mmask64 high = low_bits(std::max(2 * pairs - 64, 0));
        const __m512i lo =
            blended_pairs_avx512(_mm512_maskz_loadu_epi8(low, first + 2 * x),
                                 _mm512_maskz_loadu_epi8(low, second + 2 * x), weights);
        const __m512i hi =
            blended_pairs_avx512(_mm512_maskz_loadu_epi8(high, first + 2 * x + 64),
                                 _mm512_maskz_loadu_epi8(high, second + 2 * x + 64), weights);
        _mm512_mask_storeu_epi8(out + x, low_bits(pairs), packed_in_order_avx512(lo, hi));
    }
    // The last sample of an odd row has no partner to average with, so it is only blended. For
    // width 131, one full step leaves x = 64 and one pair, and sample 130 goes to out[65]; out
    // therefore needs (width + 1) / 2 bytes.
    if (width & 1)
        portable_rows::blend(first + width - 1, second + width - 1, weight, 1, out + x + pairs);
}

// Blocks b to b + 3, one per 128-bit lane, each from its own 16 samples.
VESTRA_AVX512BW inline __m512i across_four_avx512(const uint8_t *in, const Blocks &blocks, int b)
{
    const auto samples_at = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + blocks.base[b + k]));
    };
    // The cast leaves the upper three lanes undefined; the inserts below fill them before the
    // vector is used.
    __m512i samples = _mm512_castsi128_si512(samples_at(0));
    samples = _mm512_inserti32x4(samples, samples_at(1), 1);
    samples = _mm512_inserti32x4(samples, samples_at(2), 2);
    samples = _mm512_inserti32x4(samples, samples_at(3), 3);
    // The byte shuffle stays within 128-bit lanes, so the table indices of each block keep
    // addressing that block's own 16 samples.
    const __m512i pairs = _mm512_shuffle_epi8(samples, _mm512_loadu_si512(blocks.pairs + 16 * b));
    const __m512i weights = _mm512_loadu_si512(blocks.weights + 16 * b);
    return _mm512_mulhrs_epi16(_mm512_maddubs_epi16(pairs, weights), _mm512_set1_epi16(512));
}

VESTRA_AVX512BW void across_avx512(const uint8_t *in, const AcrossTaps &taps, uint8_t *out)
{
    if (!taps.has_blocks()) {
        portable_rows::across(in, taps, out);
        return;
    }
    const Blocks blocks(taps);
    int b = 0;
    // Eight blocks make 64 outputs: the first call supplies blocks b to b + 3 and the second b + 4
    // to b + 7.
    for (; b + 8 <= blocks.count; b += 8)
        _mm512_storeu_si512(out + 8 * b,
                            packed_in_order_avx512(across_four_avx512(in, blocks, b),
                                                   across_four_avx512(in, blocks, b + 4)));
    // Up to 7 blocks are left. The AVX2 loop continues from b with the same in and out, as it
    // works out its own offsets from the block number.
    across_blocks_avx2(in, blocks, b, out);
}

// The 512-bit counterpart of RgbConstants, likewise set up once per row.
struct RgbConstants512
{
    __m512i y_mul, v_to_r, u_to_g, v_to_g, u_to_b, bias, half, alpha;
};

VESTRA_AVX512BW inline RgbConstants512 rgb_constants_avx512(const YuvCoefficients &c)
{
    return {_mm512_set1_epi16(int16_t(c.y_mul)),
            _mm512_set1_epi16(c.v_to_r),
            _mm512_set1_epi16(c.u_to_g),
            _mm512_set1_epi16(c.v_to_g),
            _mm512_set1_epi16(c.u_to_b),
            _mm512_set1_epi16(c.bias),
            _mm512_set1_epi16(128),
            _mm512_set1_epi16(255)};
}

// 32 pixels from luma and chroma terms, as in store_pixels_avx2: in each
// 128-bit lane, pixels 0-3 come out in low and 4-7 in high.
VESTRA_AVX512BW inline void pixels_avx512(__m512i yy, __m512i to_b, __m512i to_g, __m512i to_r,
                                          const RgbConstants512 &k, __m512i &low, __m512i &high)
{
    const __m512i b = _mm512_srai_epi16(_mm512_adds_epi16(yy, to_b), 6);
    const __m512i g = _mm512_srai_epi16(_mm512_sub_epi16(yy, to_g), 6);
    const __m512i r = _mm512_srai_epi16(_mm512_adds_epi16(yy, to_r), 6);
    const __m512i br = _mm512_packus_epi16(b, r);
    const __m512i ga = _mm512_packus_epi16(g, k.alpha);
    const __m512i bg = _mm512_unpacklo_epi8(br, ga);
    const __m512i ra = _mm512_unpackhi_epi8(br, ga);
    // The pixels stay in registers instead of being stored, so the caller can choose a full or a
    // masked store.
    low = _mm512_unpacklo_epi16(bg, ra);
    high = _mm512_unpackhi_epi16(bg, ra);
}

// Lets full steps and the masked row end share the same arithmetic; a quarter is 64 bytes of
// output.
struct Pixels64
{
    __m512i quarter[4]; // 16 pixels each, in order
};

// 64 pixels from their luma and the 32 colour samples each of u and v.
VESTRA_AVX512BW inline Pixels64 pixels64_avx512(__m512i luma, __m256i u, __m256i v,
                                                const RgbConstants512 &k)
{
    // Sends groups 0, 4, 8, 12 to lane 0, groups 1, 5, 9, 13 to lane 1, and so on. Low unpacking
    // in lane 0 then leaves groups 0 and 4, of which group 0 goes to quarter 0 and group 4 to
    // quarter 1. With the other lanes, quarter 0 becomes groups 0-3, or pixels 0-15.
    const __m512i dealt = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Lane i of a holds groups i and 4 + i, of b groups 8 + i and 12 + i.
    luma = _mm512_permutexvar_epi32(dealt, luma);
    const __m512i yy_a =
        _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_unpacklo_epi8(luma, luma), k.y_mul), k.bias);
    const __m512i yy_b =
        _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_unpackhi_epi8(luma, luma), k.y_mul), k.bias);
    // Lane i holds the colour samples of groups i, 4 + i, 8 + i and 12 + i.
    const __m512i cu =
        _mm512_sub_epi16(_mm512_permutexvar_epi32(dealt, _mm512_cvtepu8_epi16(u)), k.half);
    const __m512i cv =
        _mm512_sub_epi16(_mm512_permutexvar_epi32(dealt, _mm512_cvtepu8_epi16(v)), k.half);
    // Once widened, two colour samples fill 32 bits, just as 4 luma bytes do, so one permutation
    // served both. The products are doubled below to cover pixel pairs, as in to_rgb32_avx2_pairs.
    const __m512i to_b = _mm512_mullo_epi16(cu, k.u_to_b);
    const __m512i to_g =
        _mm512_add_epi16(_mm512_mullo_epi16(cu, k.u_to_g), _mm512_mullo_epi16(cv, k.v_to_g));
    const __m512i to_r = _mm512_mullo_epi16(cv, k.v_to_r);
    Pixels64 pixels;
    pixels_avx512(yy_a, _mm512_unpacklo_epi16(to_b, to_b), _mm512_unpacklo_epi16(to_g, to_g),
                  _mm512_unpacklo_epi16(to_r, to_r), k, pixels.quarter[0], pixels.quarter[1]);
    // The high halves of the lanes hold groups 8 + i and 12 + i, hence pixels 32-47 and 48-63.
    pixels_avx512(yy_b, _mm512_unpackhi_epi16(to_b, to_b), _mm512_unpackhi_epi16(to_g, to_g),
                  _mm512_unpackhi_epi16(to_r, to_r), k, pixels.quarter[2], pixels.quarter[3]);
    return pixels;
}

// Colour shared by pixel pairs: 64 pixels a step, as to_rgb32_avx2_pairs.
// Groups of 4 pixels (and their 2 colour samples) are dealt to the 128-bit
// lanes up front, group 4j + i to lane i: the in-lane unpacking then leaves
// the pixels in order, with no lane transposition before storing.
VESTRA_AVX512BW void to_rgb32_avx512_pairs(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                           int width, const YuvCoefficients &c, uint8_t *out)
{
    const RgbConstants512 k = rgb_constants_avx512(c);
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const Pixels64 pixels =
            pixels64_avx512(_mm512_loadu_si512(y + x),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(u + x / 2)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(v + x / 2)), k);
        for (int i = 0; i < 4; ++i)
            _mm512_storeu_si512(out + 4 * x + 64 * i, pixels.quarter[i]);
    }
    // The row's end through masks: nothing past it is read or written.
    const int rest = width - x; // 0 to 63
    // Also covers a width of 0, where neither the loop nor the masked end has anything to do.
    if (rest == 0)
        return;
    // Rounded up, because the last pixel of an odd rest still has a colour sample. With at most 63
    // pixels left that is at most 32 samples, so the casts to 256 bits below drop nothing.
    const __mmask64 colour = low_bits((rest + 1) / 2);
    const Pixels64 pixels =
        pixels64_avx512(_mm512_maskz_loadu_epi8(low_bits(rest), y + x),
                        _mm512_castsi512_si256(_mm512_maskz_loadu_epi8(colour, u + x / 2)),
                        _mm512_castsi512_si256(_mm512_maskz_loadu_epi8(colour, v + x / 2)), k);
    // Stores the quarters that contain pixels, 4 bytes per pixel. With 37 pixels left, quarters 0
    // and 1 are written whole and quarter 2 gets 5 pixels, a mask of 20 bits; quarter 3 is
    // skipped.
    for (int i = 0; 16 * i < rest; ++i)
        _mm512_mask_storeu_epi8(out + 4 * x + 64 * i, low_bits(4 * std::min(16, rest - 16 * i)),
                                pixels.quarter[i]);
}

VESTRA_AVX512BW void to_rgb32_avx512(const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                     int width, int chroma_shift, const YuvCoefficients &c,
                                     uint8_t *out)
{
    // Only colour shared by pairs has a 64-pixel form. The other shifts use the AVX2 code, which
    // also passes shifts above 2 on to the portable form.
    if (chroma_shift == 1)
        return to_rgb32_avx512_pairs(y, u, v, width, c, out);
    to_rgb32_avx2(y, u, v, width, chroma_shift, c, out);
}

} // namespace

// Returns the table without asking the processor, so the caller must have checked for SSSE3 before
// calling through it. The initialisers follow the member order of RowKernels. The table is static,
// so the pointer stays valid and must not be freed.
const RowKernels *ssse3_row_kernels()
{
    static const RowKernels kernels{blend_ssse3, halve_ssse3, blend_halve_ssse3, across_ssse3,
                                    to_rgb32_ssse3};
    return &kernels;
}

// Needs AVX2 on the running processor. Fetching the table runs no AVX2 code, since this function
// has no target attribute of its own.
const RowKernels *avx2_row_kernels()
{
    static const RowKernels kernels{blend_avx2, halve_avx2, blend_halve_avx2, across_avx2,
                                    to_rgb32_avx2};
    return &kernels;
}

// Needs AVX-512F and AVX-512BW as well as AVX2, and support from the operating system for the
// wider registers.
const RowKernels *avx512bw_row_kernels()
{
    static const RowKernels kernels{blend_avx512, halve_avx512, blend_halve_avx512, across_avx512,
                                    to_rgb32_avx512};
    return &kernels;
}

} // namespace vestra

#else

namespace vestra {

// On other architectures the three functions still exist, so callers link unchanged, but null
// stands for a set that is not available and must be tested before use.
const RowKernels *ssse3_row_kernels()
{
    return nullptr;
}

const RowKernels *avx2_row_kernels()
{
    return nullptr;
}

const RowKernels *avx512bw_row_kernels()
{
    return nullptr;
}

} // namespace vestra

#endif
