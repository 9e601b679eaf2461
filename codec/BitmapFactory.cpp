/*
 * Opens an image file once, sniffs its type from the leading bytes, reads its size through the
 * per-format readers, and refuses it by pixel count, side length, file length, target size and
 * estimated memory before any pixels are allocated. decodeFile then reserves the pixel buffer plus
 * the decoder's working bytes and makes a bitmap, zeroed unless the JPEG decoder fills every
 * pixel. The decoder writes premultiplied BGRA into that bitmap or into a scratch buffer, which is
 * then converted to the requested format. Every refusal is recorded in options.status as a
 * DecodeStatus. The remaining functions make, copy, mirror and turn bitmaps in memory, turning
 * through a new buffer that the bitmap then adopts.
 */
#include "codec/BitmapFactory.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "codec/CodecLog.h"
#include "codec/DecodeBudget.h"
#include "codec/ImageDecoders.h"
#include "platform/core/CLyRegularFile.h"
#include "platform/core/CLyStopRequest.h"

namespace BitmapFactory {

namespace {
// Closes the stream when it leaves scope, so every early return below closes the file; a null file
// is allowed and skipped.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) fclose(file);
  }
};

// Pixel buffers of a few MiB and more ask for transparent huge pages: the
// first write of a decoded photo then takes one page fault per 2 MiB instead
// of 512, and on a virtual machine those faults cost more than decoding the
// pixels' last step.
unsigned char* allocPixels(size_t size, bool zero) {
  // 2u << 20 is 2 MiB, the huge page size asked for; smaller buffers come from plain malloc, or
  // calloc when zero is set.
  constexpr size_t kHuge = 2u << 20;
  if (size < kHuge) return static_cast<unsigned char*>(zero ? calloc(1, size) : malloc(size));
  // Whole huge pages: the tail of the last one would otherwise fall back to
  // small pages.
  const size_t rounded = (size + kHuge - 1) & ~(kHuge - 1);
  void* p = nullptr;
  // Near the top of size_t the rounding wraps and rounded comes out below size, so the request
  // fails with null instead of allocating too little. Example: 5 MiB rounds to 6 MiB, three huge
  // pages.
  if (rounded < size || posix_memalign(&p, kHuge, rounded) != 0) return nullptr;
  madvise(p, rounded, MADV_HUGEPAGE);  // only a hint: no huge pages, no harm
  if (zero) memset(p, 0, size);
  return static_cast<unsigned char*>(p);
}

// A bitmap of the size and format whose pixels are left as they come.
Bitmap* createUnclearedBitmap(int width, int height, int format) {
  // A zero buffer size is taken as an unusable width, height or format.
  const size_t size = Bitmap::bufferSize(width, height, format);
  if (size == 0) {
    IVLOG_E("bad size %d x %d", width, height);
    return nullptr;
  }
  Bitmap* bitmap = new (std::nothrow) Bitmap();
  // Pixels are only allocated once the Bitmap exists; on either failure the Bitmap, possibly null,
  // is deleted, and deleting null does nothing.
  unsigned char* pixels = bitmap ? allocPixels(size, false) : nullptr;
  if (!pixels) {
    IVLOG_E("bitmap malloc fail");
    delete bitmap;
    return nullptr;
  }
  bitmap->adopt(pixels, width, height, format);
  return bitmap;
}

// Maps the platform's open errors onto decode statuses; any error not listed becomes a read error.
DecodeStatus fromFileError(CLyFileError error) {
  switch (error) {
    case LY_FILE_OK:
      return DECODE_OK;
    case LY_FILE_NOT_FOUND:
      return DECODE_NOT_FOUND;
    case LY_FILE_NOT_REGULAR:
      return DECODE_NOT_REGULAR_FILE;
    case LY_FILE_PERMISSION_DENIED:
      return DECODE_PERMISSION_DENIED;
    default:
      return DECODE_READ_ERROR;
  }
}

// A failing fstat counts as empty, so callers report such a file as damaged instead of reading it.
bool fileIsEmpty(FILE* file) {
  struct stat st;
  return fstat(fileno(file), &st) != 0 || st.st_size <= 0;
}

}  // namespace

// Stops for either the job's own flag, which may be null, or the process-wide stop request; a
// relaxed load suffices because only the flag itself is read, with no data published alongside it.
bool stopRequested(const std::atomic<bool>* cancel) {
  return (cancel && cancel->load(std::memory_order_relaxed)) || CLyStopRequest::isRequested();
}

bool DecodeJob::stopped() const {
  return stopRequested(cancel);
}

// A stop request outranks the given reason, so a decoder that fails because it was stopped reports
// DECODE_CANCELLED; returning false lets decoders write return job.fail(...).
bool DecodeJob::fail(DecodeStatus why) {
  status = stopped() ? DECODE_CANCELLED : why;
  return false;
}

// why is set on success too (DECODE_OK), so callers can read it whether or not a stream came back.
FILE* openImageFile(const std::string& path, DecodeStatus& why) {
  CLyFileError error = LY_FILE_OK;
  FILE* file = CLyRegularFile::openStream(path.c_str(), &error);
  why = fromFileError(error);
  // Decoders read a few kilobytes at a time; a larger buffer saves system calls.
  if (file) setvbuf(file, nullptr, _IOFBF, 64 * 1024);
  return file;
}

bool fileSizeFits(FILE* file, long long width, long long height) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0) return false;
  // The cap grows with the claimed pixel count: a 1000 x 1000 image may come from a file of up to
  // 16,777,216 + 64 x 1,000,000 = 80,777,216 bytes. A failed fstat counts as not fitting.
  return st.st_size <= kMaxFileBytesExtra + kMaxFileBytesPerPixel * width * height;
}

// All three limits must hold: 10000 x 10000 is exactly 100,000,000 pixels and passes, while 65535
// x 65535 is within each side limit but fails the pixel cap.
bool imageSizeAcceptable(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// Only the first n bytes are looked at, so a file shorter than 8 bytes can still be sniffed as
// JPEG, BMP, GIF or WBMP; the checks run in the order shown and the first match wins.
int sniffImageType(const unsigned char* b, size_t n) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8) return IMAGE_TYPE_JPEG;
  if ((n >= 1 && b[0] == 'B') || (n >= 2 && b[1] == 'M')) return IMAGE_TYPE_BMP;
  if (n >= 8 && memcmp(b, kPng, 8) == 0) return IMAGE_TYPE_PNG;
  if (n >= 3 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return IMAGE_TYPE_GIF;
  if (n >= 2 && b[0] == 0 && b[1] < 0x80) return IMAGE_TYPE_WBMP;
  return IMAGE_TYPE_UNKNOWN;
}

// Rewinds before sniffing, before the size reader and again after it, so the size reader starts at
// byte 0 and the caller gets the stream back at its start. An unrecognised type yields DECODE_OK
// with width and height 0.
DecodeStatus readImageHeader(FILE* file, ImageHeader& header) {
  unsigned char head[8];
  rewind(file);
  const size_t n = fread(head, 1, sizeof head, file);
  // A short read without an error is not a failure: fewer than 8 bytes are still sniffed.
  if (n == 0 && ferror(file)) return DECODE_READ_ERROR;
  header = ImageHeader();
  header.type = sniffImageType(head, n);
  rewind(file);
  long long w = 0, h = 0;
  DecodeStatus status = DECODE_OK;
  switch (header.type) {
    case IMAGE_TYPE_JPEG:
      status = readJpegSize(file, w, h);
      break;
    case IMAGE_TYPE_BMP:
      status = readBmpSize(file, w, h);
      break;
    case IMAGE_TYPE_PNG:
      status = readPngSize(file, w, h);
      break;
    case IMAGE_TYPE_GIF:
      status = readGifSize(file, w, h);
      break;
    case IMAGE_TYPE_WBMP:
      status = readWbmpSize(file, w, h);
      break;
    default:
      break;
  }
  rewind(file);
  header.width = w;
  header.height = h;
  return status;
}

// Estimates the resampler's scratch from source and target sizes. Example: 4000 x 3000 to 800 x
// 600 gives taps 7000 x 4 + 1400 x 24 = 61,600, band 4000 x 64 = 256,000, rows 800 x 64 = 51,200,
// plus 65,536: 434,336 bytes.
size_t resamplerWorkingBytes(long long inW, long long inH, int outW, int outH) {
  // Taps of both directions (indexes and weights per source and target
  // pixel), a band of up to 16 source rows for a whole-factor shrink, up to
  // four resized rows and two rows of sums.
  const size_t taps = static_cast<size_t>(inW + inH) * 2 * 2 + static_cast<size_t>(outW + outH) * 3 * 4 * 2;
  const size_t band = static_cast<size_t>(inW) * 4 * 16;
  return taps + band + static_cast<size_t>(outW) * 4 * (4 * 2 + 2 * 4) + (64u << 10);
}

// Adds what a row-by-row decoder holds itself: for a 4000-wide image, 32,000 + 16,384 bytes on top
// of the resampler estimate.
size_t rowDecoderWorkingBytes(long long width, long long height, int outW, int outH) {
  // A file row, a BGRA row and the palette.
  return static_cast<size_t>(width) * 8 + resamplerWorkingBytes(width, height, outW, outH) + (16u << 10);
}

// The JPEG and GIF estimators read the file themselves; every other type is estimated from the
// header's size alone. The stream is rewound afterwards wherever the estimator left it.
DecodeStatus workingBytes(FILE* file, const ImageHeader& header, int outW, int outH, size_t& bytes) {
  bytes = 0;
  DecodeStatus status = DECODE_OK;
  switch (header.type) {
    case IMAGE_TYPE_JPEG:
      status = jpegWorkingBytes(file, outW, outH, bytes);
      break;
    case IMAGE_TYPE_GIF:
    case IMAGE_TYPE_GIF2:
      status = gifWorkingBytes(file, outW, outH, bytes);
      break;
    default:
      bytes = rowDecoderWorkingBytes(header.width, header.height, outW, outH);
      break;
  }
  rewind(file);
  return status;
}

// Texts for logs; a value not listed falls through to "not decodable".
const char* decodeStatusText(DecodeStatus status) {
  switch (status) {
    case DECODE_OK:
      return "decoded";
    case DECODE_NOT_FOUND:
      return "not found";
    case DECODE_NOT_REGULAR_FILE:
      return "not a regular file";
    case DECODE_PERMISSION_DENIED:
      return "permission denied";
    case DECODE_READ_ERROR:
      return "could not be read";
    case DECODE_UNKNOWN_FORMAT:
      return "not an image format Pictavo reads";
    case DECODE_DAMAGED:
      return "damaged or truncated";
    case DECODE_TOO_LARGE:
      return "larger than the pixel cap";
    case DECODE_TOO_COSTLY:
      return "too costly to decode";
    case DECODE_NO_MEMORY:
      return "needs more memory than decoding may use";
    case DECODE_BAD_REQUEST:
      return "asked for at a size the codec does not make";
    case DECODE_CANCELLED:
      return "decoding was stopped";
  }
  return "not decodable";
}

// Zero-filled, so any byte a decoder does not write stays 0.
Bitmap* createBitmap(int width, int height, int format) {
  const size_t size = Bitmap::bufferSize(width, height, format);
  if (size == 0) {
    IVLOG_E("bad size %d x %d", width, height);
    return nullptr;
  }
  Bitmap* bitmap = new (std::nothrow) Bitmap();
  if (!bitmap) {
    IVLOG_E("bitmap malloc fail");
    return nullptr;
  }
  unsigned char* pixels = allocPixels(size, true);
  if (!pixels) {
    IVLOG_E("bitmap malloc fail");
    delete bitmap;
    return nullptr;
  }
  bitmap->adopt(pixels, width, height, format);
  return bitmap;
}

// An open failure and an empty or unstattable file both return 0, so the result alone cannot tell
// them apart.
long getFileSize(const std::string& path) {
  DecodeStatus why = DECODE_OK;
  FileCloser f{openImageFile(path, why)};
  if (!f.file) {
    IVLOG_E("file open fail (%s)", decodeStatusText(why));
    return 0;
  }
  struct stat st;
  if (fstat(fileno(f.file), &st) != 0 || st.st_size <= 0) {
    IVLOG_E("file length is zero");
    return 0;
  }
  return static_cast<long>(st.st_size);
}

// Returns 1 with DECODE_UNKNOWN_FORMAT when the file opens and reads but its type is not
// recognised; options.status is set on every path.
int parseImage(const std::string& path, DecodeOptions& options) {
  DecodeStatus why = DECODE_OK;
  FileCloser f{openImageFile(path, why)};
  if (!f.file) {
    IVLOG_E("getFileSize : file open fail (%s)", decodeStatusText(why));
    options.status = why;
    return 0;
  }
  if (fileIsEmpty(f.file)) {
    IVLOG_E("getFileSize : file length is zero");
    options.status = DECODE_DAMAGED;
    return 0;
  }
  if (options.handle != 0) {
    IVLOG_E("handle fail");
    options.status = DECODE_BAD_REQUEST;
    return 0;
  }
  ImageHeader header;
  const DecodeStatus status = readImageHeader(f.file, header);
  if (status != DECODE_OK) {
    IVLOG_E("CreateDecInfo fail (%s)", decodeStatusText(status));
    options.status = status;
    return 0;
  }
  options.outWidth = static_cast<int32_t>(header.width);
  options.outHeight = static_cast<int32_t>(header.height);
  options.imageType = header.type;
  options.status = header.type == IMAGE_TYPE_UNKNOWN ? DECODE_UNKNOWN_FORMAT : DECODE_OK;
  return 1;
}

// PNG is not in this list; it goes through initPNGFile and decodePNG instead.
bool isSupportedType(int type) {
  return type == IMAGE_TYPE_JPEG || type == IMAGE_TYPE_BMP || type == IMAGE_TYPE_GIF ||
         type == IMAGE_TYPE_WBMP || type == IMAGE_TYPE_GIF2;
}

namespace {
// Records the status and returns null, so each refusal in decodeFile is one return statement.
Bitmap* refuse(DecodeOptions& options, DecodeStatus status) {
  options.status = status;
  return nullptr;
}
}  // namespace

// Nothing large is allocated until the file, header, claimed size, file length, target size and
// memory estimate have all passed. outWidth, outHeight and imageType are filled in as soon as the
// header is read, even when decoding is then refused.
Bitmap* decodeFile(const std::string& path, DecodeOptions& options, int width, int height, int /*flag*/) {
  if (options.handle != 0) {
    IVLOG_E("getHandle fail");
    return refuse(options, DECODE_BAD_REQUEST);
  }
  // One open for the header, the memory estimate and the decode: the file
  // looked at is the file decoded.
  DecodeStatus status = DECODE_OK;
  FileCloser f{openImageFile(path, status)};
  ImageHeader header;
  // A null file keeps the open error in status, and a present but empty file is damaged; only when
  // both are fine is the header read, so readImageHeader never sees a null stream.
  if (f.file && fileIsEmpty(f.file)) status = DECODE_DAMAGED;
  if (status == DECODE_OK) status = readImageHeader(f.file, header);
  if (status != DECODE_OK) {
    IVLOG_E("CreateDecInfo fail (%s)", decodeStatusText(status));
    return refuse(options, status);
  }
  options.outWidth = static_cast<int32_t>(header.width);
  options.outHeight = static_cast<int32_t>(header.height);
  options.imageType = header.type;
  if (!isSupportedType(header.type)) {
    IVLOG_E("not support file type");
    // A PNG is recognised but not decoded here, so it counts as a bad request instead of an
    // unknown format.
    return refuse(options, header.type == IMAGE_TYPE_PNG ? DECODE_BAD_REQUEST : DECODE_UNKNOWN_FORMAT);
  }
  if (header.width <= 0 || header.height <= 0) {
    IVLOG_E("not support image resolution");
    return refuse(options, DECODE_DAMAGED);
  }
  if (!imageSizeAcceptable(header.width, header.height)) {
    IVLOG_E("not support image resolution (%lld x %lld is too large)", header.width, header.height);
    return refuse(options, DECODE_TOO_LARGE);
  }
  if (!fileSizeFits(f.file, header.width, header.height)) {
    IVLOG_E("decoding fail (a file this large for %lld x %lld pixels)", header.width, header.height);
    return refuse(options, DECODE_TOO_COSTLY);
  }
  // Targets run 1..2999 on each side; 3000 itself is refused by the >= test.
  if (width <= 0 || height <= 0 || width >= kMaxDecodeSide || height >= kMaxDecodeSide) {
    IVLOG_E("not support image resolution");
    return refuse(options, DECODE_BAD_REQUEST);
  }
  // What the decode will hold, reserved before anything is allocated.
  const bool fourBytes = Bitmap::bytesPerPixel(options.colorFormat) == 4;
  size_t working = 0;
  status = workingBytes(f.file, header, width, height, working);
  if (status != DECODE_OK) {
    IVLOG_E("decoding fail (%s)", decodeStatusText(status));
    return refuse(options, status);
  }
  const size_t pixels = Bitmap::bufferSize(width, height, options.colorFormat) +
                        (fourBytes ? 0 : static_cast<size_t>(width) * height * 4);
  // The reservation is a local, so it holds from here until decodeFile returns, spanning the
  // bitmap, scratch and decode; the lambda gives it the same stop test the decoders use.
  DecodeReservation reservation(pixels + working, [&options] { return stopRequested(options.cancel); });
  if (reservation.status() != DECODE_OK) {
    IVLOG_E("decoding fail (%s)", decodeStatusText(reservation.status()));
    return refuse(options, reservation.status());
  }

  // The JPEG decoder writes every pixel of a 4-byte output (rows a short
  // file lacks are made transparent), so its bitmap needs no clearing first.
  const bool fillsAll = header.type == IMAGE_TYPE_JPEG && fourBytes;
  // The unique_ptr deletes the bitmap on every failure return below; release at the end hands it
  // to the caller.
  std::unique_ptr<Bitmap> bitmap(fillsAll ? createUnclearedBitmap(width, height, options.colorFormat)
                                          : createBitmap(width, height, options.colorFormat));
  if (!bitmap) return refuse(options, DECODE_NO_MEMORY);

  // The decoders write premultiplied BGRA; other formats are converted after.
  std::unique_ptr<unsigned char, decltype(&free)> scratch(nullptr, &free);
  // The scratch is freed with free, matching malloc, on every return.
  if (!fourBytes) {
    scratch.reset(static_cast<unsigned char*>(malloc(static_cast<size_t>(width) * height * 4)));
    if (!scratch) {
      IVLOG_E("Failed to create memory");
      return refuse(options, DECODE_NO_MEMORY);
    }
  }
  DecodeJob job;
  job.file = f.file;
  job.outW = width;
  job.outH = height;
  // With a 4-byte format the decoder writes straight into the bitmap and no scratch exists.
  job.out = scratch ? scratch.get() : bitmap->getPixels();
  // The decoder's memory limit is the same working estimate that was reserved.
  job.memoryLimit = working;
  job.cancel = options.cancel;
  bool ok = false;
  switch (header.type) {
    case IMAGE_TYPE_JPEG:
      ok = decodeJpeg(job);
      break;
    case IMAGE_TYPE_BMP:
      ok = decodeBmp(job);
      break;
    case IMAGE_TYPE_GIF:
    case IMAGE_TYPE_GIF2:
      ok = decodeGif(job);
      break;
    case IMAGE_TYPE_WBMP:
      ok = decodeWbmp(job);
      break;
    default:
      IVLOG_E("not support image type");
      return refuse(options, DECODE_UNKNOWN_FORMAT);
  }
  if (!ok) {
    IVLOG_E("decoding fail (%s)", decodeStatusText(job.status));
    return refuse(options, job.status);
  }
  // For 4-byte formats job.out is the bitmap's own buffer, so the conversion's source and
  // destination are the same.
  convertFromBgra(job.out, width, height, options.colorFormat, bitmap->getPixels());
  options.status = DECODE_OK;
  return bitmap.release();
}

// Refused for planar YUV420, which has no interleaved pixel rows. Example with 3-byte pixels and w
// = 3: only pixels 0 and 2 swap, and the middle one stays because l < r fails.
void mirror(Bitmap& bitmap) {
  unsigned char* pixels = bitmap.getPixels();
  const int format = bitmap.getFormat();
  if (!pixels || format == BITMAP_FORMAT_YUV420) {
    IVLOG_E("Invalid buffer");
    return;
  }
  const int w = bitmap.getWidth(), h = bitmap.getHeight();
  const size_t bpp = static_cast<size_t>(Bitmap::bytesPerPixel(format));
  for (int y = 0; y < h; ++y) {
    // Rows are taken as packed, w x bpp bytes apart with no padding.
    unsigned char* row = pixels + static_cast<size_t>(y) * w * bpp;
    if (bpp == 4) {
      uint32_t* p = reinterpret_cast<uint32_t*>(row);
      std::reverse(p, p + w);
    } else {
      for (int l = 0, r = w - 1; l < r; ++l, --r)
        std::swap_ranges(row + l * bpp, row + (l + 1) * bpp, row + r * bpp);
    }
  }
}

// Turns through a new buffer, tile by tile, then adopts it. Rotation 0 returns at once; values
// outside 0..3, YUV420 and a failed allocation are logged and leave the bitmap unchanged.
void rotate(Bitmap& bitmap, int rotation) {
  if (rotation == 0) return;
  unsigned char* src = bitmap.getPixels();
  if (!src) {
    IVLOG_E("Invalid buffer");
    return;
  }
  if (rotation < 0 || rotation > 3) {
    IVLOG_E("unknown rotation %d", rotation);
    return;
  }
  const int format = bitmap.getFormat();
  if (format == BITMAP_FORMAT_YUV420) {
    IVLOG_E("planar format %d cannot be turned", format);
    return;
  }
  const int w = bitmap.getWidth(), h = bitmap.getHeight();
  const int bpp = Bitmap::bytesPerPixel(format);
  const size_t size = bitmap.getByteSize();
  // Every pixel is written below: no need to zero the buffer first.
  unsigned char* dst = allocPixels(size, false);
  if (!dst) {
    IVLOG_E("Failed to create memory");
    return;
  }
  // Walks the source in small tiles so that both buffers stay in cache.
  constexpr int kTile = 32;
  // nw is the width of the turned image, h for a quarter turn and w for a half turn; each pixel
  // lands at row ny, column nx, index ny x nw + nx.
  const int nw = (rotation == 2) ? w : h;
  if (bpp == 4) {
    // The usual case (BGRA): whole-pixel loads and stores, no copy call per pixel.
    const uint32_t* s32 = reinterpret_cast<const uint32_t*>(src);
    uint32_t* d32 = reinterpret_cast<uint32_t*>(dst);
    for (int ty = 0; ty < h; ty += kTile) {
      const int yEnd = ty + kTile < h ? ty + kTile : h;
      for (int tx = 0; tx < w; tx += kTile) {
        const int xEnd = tx + kTile < w ? tx + kTile : w;
        for (int y = ty; y < yEnd; ++y) {
          const uint32_t* s = s32 + static_cast<size_t>(y) * w;
          if (rotation == 1) {
            // Clockwise: source (x, y) goes to column h-1-y, row x. Example with w = 4, h = 2:
            // pixel (3, 0) lands at column 1, row 3 of the 2 x 4 result.
            uint32_t* d = d32 + (h - 1 - y);
            for (int x = tx; x < xEnd; ++x) d[static_cast<size_t>(x) * nw] = s[x];
          } else if (rotation == 2) {
            // Half turn: row y goes to row h-1-y, written right to left from its last column.
            uint32_t* d = d32 + static_cast<size_t>(h - 1 - y) * nw + (w - 1);
            for (int x = tx; x < xEnd; ++x) *(d - x) = s[x];
          } else {
            // Counter-clockwise: source (x, y) goes to column y, row w-1-x.
            uint32_t* d = d32 + y;
            for (int x = tx; x < xEnd; ++x) d[static_cast<size_t>(w - 1 - x) * nw] = s[x];
          }
        }
      }
    }
    // Quarter turns swap width and height in the adopted bitmap.
    if (rotation == 2)
      bitmap.adopt(dst, w, h, format);
    else
      bitmap.adopt(dst, h, w, format);
    return;
  }
  // Other pixel sizes use the same mapping as above, with one memcpy per pixel.
  for (int ty = 0; ty < h; ty += kTile) {
    for (int tx = 0; tx < w; tx += kTile) {
      const int yEnd = ty + kTile < h ? ty + kTile : h;
      const int xEnd = tx + kTile < w ? tx + kTile : w;
      for (int y = ty; y < yEnd; ++y) {
        const unsigned char* s = src + (static_cast<size_t>(y) * w + tx) * bpp;
        for (int x = tx; x < xEnd; ++x, s += bpp) {
          int nx, ny;
          if (rotation == 1) {  // clockwise: old column x becomes row x, read bottom up
            nx = h - 1 - y;
            ny = x;
          } else if (rotation == 2) {
            nx = w - 1 - x;
            ny = h - 1 - y;
          } else {  // counter-clockwise: old column w-1-i becomes row i
            nx = y;
            ny = w - 1 - x;
          }
          memcpy(dst + (static_cast<size_t>(ny) * nw + nx) * bpp, s, static_cast<size_t>(bpp));
        }
      }
    }
  }
  if (rotation == 2)
    bitmap.adopt(dst, w, h, format);
  else
    bitmap.adopt(dst, h, w, format);
}

// The copy has the source's size and format, and the pixels are copied byte for byte over
// getByteSize.
Bitmap* clone(Bitmap& bitmap) {
  if (!bitmap.getPixels()) {
    IVLOG_E("Invalid buffer");
    return nullptr;
  }
  Bitmap* copy = createBitmap(bitmap.getWidth(), bitmap.getHeight(), bitmap.getFormat());
  if (!copy) {
    IVLOG_E("Failed to create bitmap");
    return nullptr;
  }
  if (!copy->getPixels()) {
    IVLOG_E("Failed to create memory");
    delete copy;
    return nullptr;
  }
  memcpy(copy->getPixels(), bitmap.getPixels(), bitmap.getByteSize());
  return copy;
}

}  // namespace BitmapFactory
