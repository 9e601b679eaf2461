#pragma once
// Box averaging of 4-byte pixels: every factor x factor block of the source
// becomes one pixel, the mean of each of its four bytes rounded to nearest
// (so any byte order works). Blocks at the right and bottom edges average the
// pixels they cover. The program's one box downscale: the image filter's
// working images, the canvas's smooth downscale and the decoders' resampler
// (for a shrink by a whole factor) all call it.

#include <cstddef>
#include <cstdint>

namespace pixel_box {

// Pixels along a side of `size` pixels after reducing by `factor` (rounded up).
inline int reducedSize(int size, int factor) {
  return factor > 0 ? (size + factor - 1) / factor : size;
}

// `src`: width x height pixels, rows `srcStride` bytes apart. `out`: the
// reduced image, rows `outStride` bytes apart. factor >= 1.
void average(const uint8_t* src, int width, int height, size_t srcStride, int factor, uint8_t* out,
             size_t outStride);

}  // namespace pixel_box
