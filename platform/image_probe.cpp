/*
 * Identifies an image by its leading bytes and reads its pixel size. probe opens the file, reads
 * up to 64 header bytes and matches JPEG, PNG, GIF or BMP signatures, and treats anything else as
 * a possible WBMP. Only JPEG goes back to the stream, walking marker segments until it finds a
 * frame header. Every branch ends in validSize, so success needs both sides from 1 to 1048576; the
 * result's fields are written as soon as a type matches, even when that check then fails.
 */
#include "platform/image_probe.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/CLyRegularFile.h"

namespace platform_image {

namespace {

// Header bytes enough for every type but JPEG, whose size sits in a frame
// segment that may follow large metadata segments.
constexpr size_t kHeaderBytes = 64;
// Limits reading a corrupt JPEG's chain of segments.
constexpr int kMaxJpegSegments = 4096;

// These read unaligned bytes in the order named; be16 of {0x01, 0x2C} is 300.
uint32_t be16(const unsigned char* p) {
  return (p[0] << 8) | p[1];
}
uint32_t be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t le16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}
// Returns a signed value so a BMP height can come out negative.
int32_t le32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

bool validSize(int w, int h) {
  return w > 0 && h > 0 && w <= 1 << 20 && h <= 1 << 20;
}

// Starts just past the two start-of-image bytes. Each segment is 0xFF, possibly padding 0xFF
// bytes, then a marker. Reaching end-of-image or start-of-scan before a frame header fails. A
// segment's length counts its own two bytes, so skipping it moves length - 2.
bool probeJpeg(FILE* f, ProbeResult& r) {
  if (fseek(f, 2, SEEK_SET) != 0) return false;
  for (int i = 0; i < kMaxJpegSegments; ++i) {
    int c = fgetc(f);
    if (c != 0xFF) return false;
    int marker;
    do {
      marker = fgetc(f);
    } while (marker == 0xFF);
    if (marker == EOF || marker == 0xD9 || marker == 0xDA) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    unsigned char len[2];
    if (fread(len, 1, 2, f) != 2) return false;
    uint32_t length = be16(len);
    if (length < 2) return false;
    // In this range C4, C8 and CC are not frame headers. A frame reads precision, height and
    // width; bytes 08 01 E0 02 80 give height 480 and width 640.
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      unsigned char frame[5];
      if (length < 7 || fread(frame, 1, 5, f) != 5) return false;
      r.mimeType = "image/jpeg";
      r.height = int(be16(frame + 1));
      r.width = int(be16(frame + 3));
      return validSize(r.width, r.height);
    }
    if (fseek(f, long(length) - 2, SEEK_CUR) != 0) return false;
  }
  return false;
}

// WBMP: type 0, fix header 0, then width and height as multi-byte integers.
bool probeWbmp(const unsigned char* h, size_t n, ProbeResult& r) {
  // Each dimension takes 7 bits per byte while the high bit is set, for at most 4 bytes; 0x81 0x00
  // gives 128. As the fallback for any unmatched file, two leading zero bytes are enough to try
  // it.
  if (n < 4 || h[0] != 0 || h[1] != 0) return false;
  size_t pos = 2;
  uint32_t values[2] = {0, 0};
  for (uint32_t& value : values) {
    int bytes = 0;
    for (;;) {
      if (pos >= n || ++bytes > 4) return false;
      unsigned char c = h[pos++];
      value = (value << 7) | (c & 0x7F);
      if (!(c & 0x80)) break;
    }
  }
  r.mimeType = "image/vnd.wap.wbmp";
  r.width = int(values[0]);
  r.height = int(values[1]);
  return validSize(r.width, r.height);
}

}  // namespace

bool probe(const char* path, ProbeResult& result) {
  if (!path) return false;
  FILE* f = CLyRegularFile::openStream(path);
  if (!f) return false;
  unsigned char h[kHeaderBytes] = {};
  size_t n = fread(h, 1, sizeof(h), f);
  bool ok = false;
  if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) {
    ok = probeJpeg(f, result);
  } else if (n >= 24 && memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0 && memcmp(h + 12, "IHDR", 4) == 0) {
    result.mimeType = "image/png";
    result.width = int(be32(h + 16));
    result.height = int(be32(h + 20));
    ok = validSize(result.width, result.height);
  } else if (n >= 10 && (memcmp(h, "GIF87a", 6) == 0 || memcmp(h, "GIF89a", 6) == 0)) {
    result.mimeType = "image/gif";
    result.width = int(le16(h + 6));
    result.height = int(le16(h + 8));
    ok = validSize(result.width, result.height);
  } else if (n >= 26 && h[0] == 'B' && h[1] == 'M') {
    // DIB header size 12 stores 16-bit dimensions and 40 or more stores signed 32-bit ones. Any
    // other size sets no dimensions here, so the outcome rests on what result already held.
    uint32_t dib = uint32_t(le32(h + 14));
    result.mimeType = "image/bmp";
    if (dib == 12) {
      result.width = int(le16(h + 18));
      result.height = int(le16(h + 20));
    } else if (dib >= 40) {
      result.width = le32(h + 18);
      int32_t height = le32(h + 22);
      // Top-down bitmaps store a negative height.
      result.height = height == INT32_MIN ? 0 : (height < 0 ? -height : height);
    }
    ok = validSize(result.width, result.height);
  } else {
    ok = probeWbmp(h, n, result);
  }
  // Reached on every branch once the file is open.
  fclose(f);
  return ok;
}

}  // namespace platform_image
