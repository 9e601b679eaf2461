// Any bytes that start like a PNG file, through initPNGFile and decodePNG as
// the decoder threads call them, within the budgets of FuzzBudget.h.
#include <cstdint>
#include <memory>

#include "codec/BitmapFactory.h"
#include "codec/ImageDecoders.h"
#include "fuzz/FuzzBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  if (size == 0 || BitmapFactory::sniffImageType(data, size) != IMAGE_TYPE_PNG) return 0;
  const std::string path = fuzz::asFile(data, size);
  DecodeOptions options;
  options.colorFormat = (data[size - 1] & 1) ? BITMAP_FORMAT_RGBA : BITMAP_FORMAT_BGRA;
  if (BitmapFactory::initPNGFile(options, path) != 1) return 0;
  // At most 64 pixels a side, as a screen decode shrinks; sometimes enlarged.
  int w = options.outWidth, h = options.outHeight;
  while (w > 64 || h > 64) {
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  if (data[size - 1] & 2) {
    w = w * 3 / 2 + 1;
    h = h * 3 / 2 + 1;
  }
  std::unique_ptr<Bitmap> bitmap(BitmapFactory::createBitmap(w, h, options.colorFormat));
  if (!bitmap) return 0;
  fuzz::Watch watch;
  BitmapFactory::decodePNG(options, *bitmap, w, h);
  watch.check(static_cast<long long>(options.outWidth) * options.outHeight);
  return 0;
}
