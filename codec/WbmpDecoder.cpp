// Wireless bitmaps of type 0: a multi-byte width and height, then rows of
// one bit per pixel, most significant bit first, 1 for white.

#include <cstdlib>
#include <new>
#include <vector>

#include "codec/BitmapFactory.h"
#include "codec/CodecLog.h"
#include "codec/ImageDecoders.h"
#include "codec/Resampler.h"

namespace BitmapFactory {
namespace {

// A multi-byte integer: 7 bits per byte, high bit set on all but the last.
// More than four bytes would exceed any sane size and is refused.
bool readMultiByte(FILE* file, long long& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const int c = getc(file);
    if (c == EOF) return false;
    value = (value << 7) | (c & 0x7f);
    if (!(c & 0x80)) return true;
  }
  return false;
}

bool readHeader(FILE* file, long long& width, long long& height) {
  const int type = getc(file);
  const int fixHeader = getc(file);
  if (type != 0 || fixHeader == EOF || (fixHeader & 0x80)) return false;  // only type 0, no extension headers
  return readMultiByte(file, width) && readMultiByte(file, height);
}

}  // namespace

DecodeStatus readWbmpSize(FILE* file, long long& width, long long& height) {
  return readHeader(file, width, height) ? DECODE_OK : DECODE_DAMAGED;
}

bool decodeWbmp(DecodeJob& job) {
  long long width = 0, height = 0;
  if (!readHeader(job.file, width, height)) return job.fail(DECODE_DAMAGED);
  if (!imageSizeAcceptable(width, height)) return job.fail(DECODE_TOO_LARGE);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  Resampler resampler(w, h, job.outW, job.outH, job.out);
  if (!resampler.ok()) return job.fail(DECODE_NO_MEMORY);
  const size_t stride = (static_cast<size_t>(w) + 7) / 8;
  std::vector<uint8_t> raw, row;
  try {
    raw.resize(stride);
    row.resize(static_cast<size_t>(w) * 4);
  } catch (const std::bad_alloc&) {
    return job.fail(DECODE_NO_MEMORY);
  }
  for (int y = 0; y < h; ++y) {
    if (job.stopped()) return job.fail(DECODE_CANCELLED);
    if (fread(raw.data(), 1, stride, job.file) != stride) {
      IVLOG_E("file ends at row %d of %d", y, h);
      return job.fail(DECODE_DAMAGED);
    }
    for (int x = 0; x < w; ++x) {
      const uint8_t v = ((raw[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
      uint8_t* p = &row[static_cast<size_t>(x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
    resampler.pushRow(row.data());
  }
  resampler.finish();
  return true;
}

}  // namespace BitmapFactory
