// Resize and strength blends of the effects engine.
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image-editor/IE_Engine.h"
#include "image-editor/IE_PixelOps.h"
#include "platform/core/CLyLog.h"

namespace {

// Source coordinate of destination index i: i / scale - 0.5, clamped so that
// the next sample (index + 1) stays inside a side of n pixels.
struct Sample {
  // i0 and i1 are the neighbouring source indices blended and frac is the weight of i1; frac is s
  // minus i0, so it lies in [0, 1) except on a one-pixel side, where it is -0.001 and both indices
  // are 0.
  int i0;
  int i1;
  float frac;
};

std::vector<Sample> sampleTable(int dstN, int srcN) {
  std::vector<Sample> table((size_t)dstN);
  const float scale = (float)dstN / (float)srcN;
  for (int i = 0; i < dstN; ++i) {
    // The centring terms cancel, since dstN / scale is srcN: for srcN 4 and dstN 8, index 3 maps
    // to 1.0 and index 7 to 3.0, which the clamp below pulls back to 2.999 so that i1 is 3.
    float s = ((float)i - (scale * 0.5f + (float)dstN * 0.5f)) / scale + (float)srcN * 0.5f;
    // Destination pixels before the first source centre take pixel 0 alone: index 0 above gives
    // -0.25, clamped to 0.
    if (s < 0.0f) s = 0.0f;
    if (s >= (float)(srcN - 1)) s = (float)srcN - 1.001f;
    // A one-pixel side clamps to -0.001: both samples are pixel 0.
    int i0 = (int)s;
    if (i0 < 0) i0 = 0;
    const int i1 = i0 + 1 < srcN ? i0 + 1 : i0;
    table[(size_t)i] = Sample{i0, i1, s - (float)i0};
  }
  return table;
}

// out = (second x (255 - a) + first x a) >> 8 on the first three bytes of
// each pixel; the fourth byte of out keeps its value. out may be first or
// second. Four pixels at a time in 16-bit lanes (the sum never exceeds
// 255 x 255), then the rest one by one: the strength slider blends a whole
// preview on every step.
void blendPixels(const unsigned char* first, const unsigned char* second, unsigned char* out, size_t pixels,
                 unsigned a) {
  // Without SSE2, i stays 0 and the scalar loop at the end does every pixel.
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i wa = _mm_set1_epi16((short)a);
  const __m128i wb = _mm_set1_epi16((short)(255u - a));
  const __m128i zero = _mm_setzero_si128();
  // Selects byte 3 of each 4-byte pixel, x86 being little-endian; the store below takes that byte
  // from out and the other three from the blend.
  const __m128i fourth = _mm_set1_epi32((int)0xFF000000u);
  for (; i + 4 <= pixels; i += 4) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i * 4));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i * 4));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i * 4));
    // Widens pixels 0 and 1 of the group to 16-bit lanes, weighting second by 255 - a and first by
    // a; hi does pixels 2 and 3. For a = 128, first 200, second 100: (100 x 127 + 200 x 128) >> 8
    // = 149.
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), wb),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(f, zero), wa)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), wb),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(f, zero), wa)),
                                      8);
    // No lane exceeds 65025 >> 8 = 254, so packing back to bytes never saturates.
    const __m128i blended = _mm_packus_epi16(lo, hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4),
                     _mm_or_si128(_mm_andnot_si128(fourth, blended), _mm_and_si128(fourth, o)));
  }
#endif
  for (size_t b = i * 4; b < pixels * 4; b += 4)
    for (size_t k = 0; k < 3; ++k)
      out[b + k] = (unsigned char)((second[b + k] * (255u - a) + first[b + k] * a) >> 8);
}

}  // namespace

// Bilinear resize between packed buffers of 4 bytes a pixel with no row padding; both buffers must
// hold width x height x 4 bytes, which is not checked. Every output byte, the fourth included,
// blends four source pixels.
int IEL_resize_image(IeImageInfo* src, IeImageInfo* dst) {
  if (!src || !dst || !src->pbBuf || !dst->pbBuf) {
    LYLOG_E("IEL_resize_image: invalid image record");
    return IE_ERROR_INVALID_PARAMETER;
  }
  LYLOG_D("IEL_resize_image ret_val is %d %d %d  %d", src->width, src->height, dst->width, dst->height);
  if (src->width <= 0 || src->height <= 0 || dst->width <= 0 || dst->height <= 0) {
    LYLOG_E("IEL_resize_image: invalid size %dx%d -> %dx%d", src->width, src->height, dst->width,
            dst->height);
    return IE_ERROR_INVALID_SIZE;
  }
  const std::vector<Sample> xs = sampleTable(dst->width, src->width);
  const std::vector<Sample> ys = sampleTable(dst->height, src->height);
  const size_t srcRow = (size_t)src->width * 4;
  for (int y = 0; y < dst->height; ++y) {
    const Sample sy = ys[(size_t)y];
    const unsigned char* r0 = src->pbBuf + (size_t)sy.i0 * srcRow;
    const unsigned char* r1 = src->pbBuf + (size_t)sy.i1 * srcRow;
    unsigned char* out = dst->pbBuf + (size_t)y * (size_t)dst->width * 4;
    for (int x = 0; x < dst->width; ++x, out += 4) {
      const Sample sx = xs[(size_t)x];
      const unsigned char* p00 = r0 + (size_t)sx.i0 * 4;
      const unsigned char* p01 = r0 + (size_t)sx.i1 * 4;
      const unsigned char* p10 = r1 + (size_t)sx.i0 * 4;
      const unsigned char* p11 = r1 + (size_t)sx.i1 * 4;
      for (int c = 0; c < 4; ++c) {
        // Blends along the top and bottom rows, then between them, adding 0.5 so the cast rounds;
        // the result is a weighted mean of four bytes, so it stays within 0..255.
        const float top = (float)p00[c] + (float)(p01[c] - p00[c]) * sx.frac;
        const float bottom = (float)p10[c] + (float)(p11[c] - p10[c]) * sx.frac;
        out[c] = (unsigned char)(int)(top + (bottom - top) * sy.frac + 0.5f);
      }
    }
  }
  return IE_ERROR_NONE;
}

// Blends src over dst in place, alpha being src's weight in percent; the pixel count comes from
// src, so dst must be at least as large.
int IEL_Alpha_blending(IeImageInfo* src, IeImageInfo* dst, float alpha) {
  // Written so that NaN fails too.
  if (!(alpha >= 0.0f && alpha <= 100.0f)) {
    LYLOG_E("IEL_Alpha_blending Invalid  alpha val:%d ", std::isnan(alpha) ? -1 : (int)alpha);
    return IE_ERROR_INVALID_PARAMETER;
  }
  if (!dst || !dst->pbBuf) {
    LYLOG_E("IEL_Alpha_blending: invalid destination");
    return IE_ERROR_INVALID_PARAMETER;
  }
  const int check = ie::checkImage(src);
  if (check != IE_ERROR_NONE) {
    LYLOG_E("IEL_Alpha_blending: invalid source (error %d)", check);
    return check;
  }
  // Percent to 0..255, truncated: 50 gives 127.5, stored as 127.
  const unsigned a = (unsigned char)(alpha / 100.0f * 255.0f);
  blendPixels(src->pbBuf, dst->pbBuf, dst->pbBuf, (size_t)src->width * (size_t)src->height, a);
  return IE_ERROR_NONE;
}

void IEL_Percent_blending(const unsigned char* first, const unsigned char* second, unsigned char* out,
                          int width, int height, int percent) {
  if (!first || !second || !out || width <= 0 || height <= 0) {
    LYLOG_E("IEL_Percent_blending: invalid buffers or size %dx%d", width, height);
    return;
  }
  // Out-of-range percents are clamped rather than refused: 150 becomes 100 and -5 becomes 0.
  if (percent < 0 || percent > 100) {
    LYLOG_W("IEL_Percent_blending: percent %d clamped", percent);
    percent = percent < 0 ? 0 : 100;
  }
  // 100 percent gives a = 255, so second gets weight 0.
  const unsigned a = (unsigned char)((float)percent / 100.0f * 255.0f);
  blendPixels(first, second, out, (size_t)width * (size_t)height, a);
}
