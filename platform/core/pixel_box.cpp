/*
 * Implements the box average with two ways of summing, chosen by factor. Up to 16, each band of
 * factor rows is summed into per-byte 16-bit column totals, and a block's four channels are added
 * together as one 64-bit word. Above 16, each block gets 32-bit per-channel accumulators. Both
 * divide with rounding to nearest. The scratch vectors are thread_local, so each thread reuses its
 * own across calls.
 */
#include "platform/core/pixel_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pixel_box {

namespace {

// floor(x / n) by one multiply, exact for x < 2^24 and 0 < n < 2^16.
struct Divider {
  uint64_t m;
  // m is 2^40 / n rounded up; for n = 3, x = 8 gives (8 x m) >> 40 = 2.
  explicit Divider(uint32_t n) : m(((1ull << 40) + n - 1) / n) {}
  uint32_t operator()(uint32_t x) const { return (uint32_t)(((uint64_t)x * m) >> 40); }
};

}  // namespace

void average(const uint8_t* src, int width, int height, size_t srcStride, int factor, uint8_t* out,
             size_t outStride) {
  // Null pointers, an empty image or a factor below 1 leave out untouched.
  if (!src || !out || width < 1 || height < 1 || factor < 1) return;
  const int ow = reducedSize(width, factor);
  const size_t n = (size_t)width * 4;
  if (factor == 1) {
    for (int y = 0; y < height; ++y) std::memcpy(out + (size_t)y * outStride, src + (size_t)y * srcStride, n);
    return;
  }
  for (int y0 = 0, oy = 0; y0 < height; y0 += factor, ++oy) {
    const int rows = std::min(height, y0 + factor) - y0;
    uint8_t* d = out + (size_t)oy * outStride;
    if (factor <= 16) {
      // Column sums of the band in 16-bit lanes (the loop vectorises), then a
      // block's four byte sums in one 64-bit word: a block of at most 16 x 16
      // pixels cannot overflow a lane.
      static thread_local std::vector<uint16_t> cols;
      cols.assign(n, 0);
      for (int y = y0; y < y0 + rows; ++y) {
        const uint8_t* s = src + (size_t)y * srcStride;
        for (size_t k = 0; k < n; ++k) cols[k] = (uint16_t)(cols[k] + s[k]);
      }
      // Full-width blocks share one divider for rows x factor pixels. Only a narrower right-edge
      // block builds its own: width 5 with factor 2 leaves a last block one pixel wide.
      const Divider inner((uint32_t)(rows * factor));
      for (int bx = 0; bx < ow; ++bx) {
        const int x0 = bx * factor, x1 = std::min(width, x0 + factor);
        uint64_t sum = 0;
        for (int x = x0; x < x1; ++x) {
          uint64_t v;
          std::memcpy(&v, &cols[(size_t)x * 4], 8);
          sum += v;
        }
        const uint32_t area = (uint32_t)(rows * (x1 - x0));
        const Divider div = x1 - x0 == factor ? inner : Divider(area);
        for (int k = 0; k < 4; ++k)
          d[bx * 4 + k] = (uint8_t)div((uint32_t)(sum >> (16 * k)) % 65536u + area / 2);
      }
      continue;
    }
    static thread_local std::vector<uint32_t> acc;
    acc.assign((size_t)ow * 4, 0u);
    for (int y = y0; y < y0 + rows; ++y) {
      const uint8_t* s = src + (size_t)y * srcStride;
      for (int bx = 0; bx < ow; ++bx) {
        const int x1 = std::min(width, (bx + 1) * factor);
        uint32_t* q = &acc[(size_t)bx * 4];
        for (int x = bx * factor; x < x1; ++x)
          for (int k = 0; k < 4; ++k) q[k] += s[(size_t)x * 4 + k];
      }
    }
    for (int bx = 0; bx < ow; ++bx) {
      const uint32_t area = (uint32_t)(rows * (std::min(width, (bx + 1) * factor) - bx * factor));
      for (int k = 0; k < 4; ++k) d[bx * 4 + k] = (uint8_t)((acc[(size_t)bx * 4 + k] + area / 2) / area);
    }
  }
}

}  // namespace pixel_box
