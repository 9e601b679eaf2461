#pragma once
// The per-format decoders behind BitmapFactory. Each reads the header for
// the image size, tells how much working memory it will need for a target
// size, or decodes the whole image scaled to exactly outW x outH into `out`
// (outW x outH premultiplied B, G, R, A pixels). All of them read the file
// as they go and never hold the full-size image when it is larger than the
// target; they look at the stop flags between rows and hold their own
// allocations to what was reserved for them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "codec/DecodeStatus.h"

namespace BitmapFactory {

struct ImageHeader {
  int type = 0;  // image type code
  long long width = 0;
  long long height = 0;
};

// One decode: the open file (at its start), the target, and what the
// decoder reports back.
struct DecodeJob {
  FILE* file = nullptr;
  int outW = 0;
  int outH = 0;
  uint8_t* out = nullptr;
  // The decoder's own working memory as reserved from the budget; a decoder
  // that would need more fails with DECODE_NO_MEMORY. 0: not held to a limit.
  size_t memoryLimit = 0;
  const std::atomic<bool>* cancel = nullptr;  // the decoder thread's own stop flag
  DecodeStatus status = DECODE_DAMAGED;       // why the decode failed, when it does

  // The thread's flag or the process-wide stop request (CLyStopRequest).
  bool stopped() const;
  // Records why and returns false; a stop request wins over the reason given.
  bool fail(DecodeStatus why);
};

// Whether a decode should stop: its thread's own flag (may be null) or the
// process-wide stop request (CLyStopRequest).
bool stopRequested(const std::atomic<bool>* cancel);

// Opens `path` without ever blocking (only regular files); the reason on failure.
FILE* openImageFile(const std::string& path, DecodeStatus& why);
// Sniffs the type from the first bytes and reads the size from the header.
// DECODE_OK also for a file of no known type (type 0, size 0 x 0).
DecodeStatus readImageHeader(FILE* file, ImageHeader& header);
int sniffImageType(const unsigned char* bytes, size_t length);
// Within the size limits of BitmapFactory (sides and pixel count).
bool imageSizeAcceptable(long long width, long long height);
// Whether the open file is no larger than a picture of width x height can
// need (kMaxFileBytesPerPixel).
bool fileSizeFits(FILE* file, long long width, long long height);
// The working memory (besides the output pixels) the decoder of the
// header's type needs for an outW x outH decode, read from the header.
DecodeStatus workingBytes(FILE* file, const ImageHeader& header, int outW, int outH, size_t& bytes);

DecodeStatus readJpegSize(FILE* file, long long& width, long long& height);
DecodeStatus readPngSize(FILE* file, long long& width, long long& height);
DecodeStatus readGifSize(FILE* file, long long& width, long long& height);
DecodeStatus readBmpSize(FILE* file, long long& width, long long& height);
DecodeStatus readWbmpSize(FILE* file, long long& width, long long& height);

DecodeStatus jpegWorkingBytes(FILE* file, int outW, int outH, size_t& bytes);
DecodeStatus gifWorkingBytes(FILE* file, int outW, int outH, size_t& bytes);
size_t pngWorkingBytes(long long width, long long height, bool interlaced, int outW, int outH);
size_t rowDecoderWorkingBytes(long long width, long long height, int outW, int outH);  // BMP, WBMP
// What a Resampler from inW x inH to outW x outH holds (a generous bound).
size_t resamplerWorkingBytes(long long inW, long long inH, int outW, int outH);

bool decodeJpeg(DecodeJob& job);
bool decodeGif(DecodeJob& job);
bool decodeBmp(DecodeJob& job);
bool decodeWbmp(DecodeJob& job);

// Pixel helpers shared by the decoders.
void premultiplyRow(uint8_t* bgra, int width);
// Turns a w x h premultiplied BGRA buffer into `format` in `dst` (which may
// be `src` for the 4-byte formats).
void convertFromBgra(const uint8_t* src, int width, int height, int format, uint8_t* dst);

}  // namespace BitmapFactory
