// Any bytes as the start of a photo, through the EXIF orientation reader.
// The reader may hold the bytes it read and what it parses from them, but
// the heap may not grow past a few times the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "codec/ExifOrientation.h"
#include "fuzz/FuzzBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const long long base = fuzz::heap::live.load();
  fuzz::heap::peak = base;
  const double start = fuzz::threadCpuSeconds();
  const int orientation = BitmapFactory::readExifOrientation(data, size);
  const long long grew = fuzz::heap::peak.load() - base;
  if (grew > 4 * static_cast<long long>(size) + (1 << 20)) {
    fprintf(stderr, "memory budget overrun: %lld bytes for %zu bytes of input\n", grew, size);
    abort();
  }
  if (fuzz::threadCpuSeconds() - start > 3.0) {
    fprintf(stderr, "time budget overrun reading EXIF from %zu bytes\n", size);
    abort();
  }
  // Through a file too, as the decoder threads read it.
  if (orientation != BitmapFactory::readExifOrientation(fuzz::asFile(data, size))) abort();
  return 0;
}
