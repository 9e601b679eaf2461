#pragma once
// One decoder fuzz target: inputs of the decoder's own type (by their first
// bytes) go through parseImage and decodeFile at a target size picked by
// the last byte, within the budgets of FuzzBudget.h; a decoded bitmap is
// turned and copied too.

#include <cstdint>
#include <memory>

#include "codec/BitmapFactory.h"
#include "codec/ImageDecoders.h"
#include "fuzz/FuzzBudget.h"

namespace fuzz {

inline int decodeAs(int type, const uint8_t* data, size_t size) {
  setUp();
  if (size == 0 || BitmapFactory::sniffImageType(data, size) != type) return 0;
  const std::string path = asFile(data, size);
  DecodeOptions header;
  if (BitmapFactory::parseImage(path, header) != 1) return 0;
  // Small, shrinking, enlarging; now and then another colour format.
  static const int kSizes[][2] = {{1, 1}, {17, 9}, {64, 48}, {300, 200}};
  const uint8_t last = data[size - 1];
  const int* wh = kSizes[last % 4];
  DecodeOptions options;
  options.colorFormat = (last & 0x30) == 0x30 ? BITMAP_FORMAT_RGBA : BITMAP_FORMAT_BGRA;
  Watch watch;
  std::unique_ptr<Bitmap> bitmap(BitmapFactory::decodeFile(path, options, wh[0], wh[1], 0));
  watch.check(static_cast<long long>(header.outWidth) * header.outHeight);
  if (bitmap) {
    BitmapFactory::rotate(*bitmap, 1 + last % 3);
    std::unique_ptr<Bitmap> copy(BitmapFactory::clone(*bitmap));
  }
  return 0;
}

}  // namespace fuzz
