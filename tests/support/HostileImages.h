#pragma once
// Crafted files that attack a decoder's time and memory rather than its
// parsing: small files that claim huge pictures, scans repeated thousands of
// times, run-length streams that move far past the picture. The tests build
// small ones; bench_hostile builds them at full size.

#include <cstdint>
#include <vector>

#include "tests/support/TestImages.h"

namespace pictavo::test {

// A smooth diagonal ramp: at any size it compresses to almost nothing.
inline PixelFn gentleRamp(int w, int h) {
  const int span = w + h > 0 ? w + h : 1;
  return [span](int x, int y) -> Rgba {
    const uint8_t v = static_cast<uint8_t>((x + y) * 255 / span);
    return {v, static_cast<uint8_t>(255 - v), 128, 255};
  };
}

// Offsets of the scans of a JPEG: each from its SOS marker to the marker
// that ends its entropy-coded data. Empty when the bytes are not a JPEG.
inline std::vector<std::pair<size_t, size_t>> jpegScans(const std::vector<uint8_t>& j) {
  std::vector<std::pair<size_t, size_t>> scans;
  size_t i = 2;
  while (i + 4 <= j.size()) {
    if (j[i] != 0xFF) return {};
    const uint8_t m = j[i + 1];
    if (m == 0xD9) break;
    const size_t length = (static_cast<size_t>(j[i + 2]) << 8) | j[i + 3];
    if (m != 0xDA) {
      i += 2 + length;
      continue;
    }
    size_t end = i + 2 + length;
    while (end + 1 < j.size() &&
           !(j[end] == 0xFF && j[end + 1] != 0 && (j[end + 1] < 0xD0 || j[end + 1] > 0xD7)))
      ++end;
    scans.emplace_back(i, end);
    i = end;
  }
  return scans;
}

// The JPEG with its scan number `index` (from 0) repeated `copies` more
// times: a valid picture that libjpeg decodes with warnings, at the cost of
// one pass over the coefficients of the scan's components per copy.
inline std::vector<uint8_t> repeatScan(const std::vector<uint8_t>& jpeg, size_t index, int copies) {
  const auto scans = jpegScans(jpeg);
  if (index >= scans.size()) return jpeg;
  const long first = static_cast<long>(scans[index].first), end = static_cast<long>(scans[index].second);
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + end);
  for (int i = 0; i < copies; ++i) out.insert(out.end(), jpeg.begin() + first, jpeg.begin() + end);
  out.insert(out.end(), jpeg.begin() + end, jpeg.end());
  return out;
}

// An 8-bit RLE bitmap of w x h whose data is `deltas` delta escapes, each
// moving 255 columns right and no row down, then a run of four pixels and
// the end of the bitmap. 8.4 million of them move the column past INT_MAX.
inline std::vector<uint8_t> rleDeltaBmp(int w, int h, long deltas) {
  std::vector<uint8_t> v = makeBmp(w, h, 8, nullptr, 2, [](int, int) { return 0; });
  v.resize(14 + 40 + 2 * 4);
  v[30] = 1;  // compression: RLE8
  v.reserve(v.size() + static_cast<size_t>(deltas) * 4 + 2);
  for (long i = 0; i < deltas; ++i) {
    v.push_back(0);
    v.push_back(2);
    v.push_back(255);
    v.push_back(0);
  }
  for (uint8_t b : {4, 1, 0, 1}) v.push_back(b);
  return v;
}

}  // namespace pictavo::test
