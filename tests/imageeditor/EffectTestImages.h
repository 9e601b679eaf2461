#pragma once
// The effect tests' images (tests/support/TestImages.h) and one call of the engine.

#include <cstdint>
#include <vector>

#include "image-editor/IE_Engine.h"
#include "tests/support/TestImages.h"

namespace effects_test {

using pictavo::test::makeImage;
using pictavo::test::reversed;

// Applies an effect to a copy of `src` (format 8 or 9); returns the result bytes.
inline std::vector<uint8_t> apply(const std::vector<uint8_t>& src, int width, int height, int format,
                                  int effect, int* rc = nullptr) {
  std::vector<uint8_t> in = src, out(src.size(), 0);
  IeImageInfo s{width, height, (uint16_t)format, in.data()};
  IeImageInfo d{width, height, 0, out.data()};
  const int r = IE_Engine_Apply_Effect(&s, &d, effect);
  if (rc) *rc = r;
  return out;
}

}  // namespace effects_test
