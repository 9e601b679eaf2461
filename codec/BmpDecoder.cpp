// A strict decoder of Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits per
// pixel, uncompressed or with bit fields, RLE8 and RLE4, bottom-up and
// top-down. Rows are read in file order straight into the Resampler (which
// turns a bottom-up image the right way up), so nothing full-size is held.
// Anything that does not add up (sizes, palette, offsets) is refused.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "codec/BitmapFactory.h"
#include "codec/CodecLog.h"
#include "codec/ImageDecoders.h"
#include "codec/Resampler.h"

namespace BitmapFactory {
namespace {

// Codes of the info header's compression field; readInfo accepts only these five.
enum { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

uint32_t le32(const uint8_t* p) {
  // The top byte is widened to uint32_t before shifting, since shifting a promoted int into bit 31
  // would be undefined.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Width and height are long long, so products of them, such as the command cap in decodeRle, are
// computed without int overflow.
struct BmpInfo {
  uint32_t dataOffset = 0;
  long long width = 0;
  long long height = 0;  // always positive here; topDown says the row order
  bool topDown = false;
  int bpp = 0;
  int compression = kRgb;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  std::vector<uint8_t> palette;      // B, G, R per entry
  // Number of whole entries actually read, which can be below the header's count when the file is
  // short.
  int paletteSize = 0;
};

// With withPalette false only the headers are read and checked, which is enough for a size query.
// With true it also fills the masks and palette, reading them from the bytes right after the info
// header.
bool readInfo(FILE* file, BmpInfo& info, bool withPalette) {
  uint8_t head[14 + 124];
  // The first 18 bytes are the 14-byte file header plus the info header's size field; head has
  // room for the largest, 124-byte, info header.
  if (fread(head, 1, 18, file) != 18 || head[0] != 'B' || head[1] != 'M') return false;
  info.dataOffset = le32(head + 10);
  const uint32_t infoSize = le32(head + 14);
  // 12 is the core header with 16-bit sizes and no compression field; 40 to 124 covers the longer
  // headers.
  if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) {
    IVLOG_E("unknown header size %u", infoSize);
    return false;
  }
  if (fread(head + 18, 1, infoSize - 4, file) != infoSize - 4) return false;
  const uint8_t* h = head + 14;
  long long height;
  if (infoSize == 12) {
    info.width = le16(h + 4);
    height = le16(h + 6);
    info.bpp = le16(h + 10);
  } else {
    // Longer headers store signed 32-bit sizes; a negative height means the rows are stored
    // top-down.
    info.width = static_cast<int32_t>(le32(h + 4));
    height = static_cast<int32_t>(le32(h + 8));
    info.bpp = le16(h + 14);
    info.compression = static_cast<int>(le32(h + 16));
  }
  info.topDown = height < 0;
  info.height = height < 0 ? -height : height;
  // A negative width is refused; a zero width or height passes here and is refused by
  // imageSizeAcceptable in decodeBmp.
  if (info.width < 0) return false;
  switch (info.bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      IVLOG_E("%d bits per pixel not supported", info.bpp);
      return false;
  }
  const int c = info.compression;
  const bool okCompression =
      (c == kRgb) || (c == kRle8 && info.bpp == 8) || (c == kRle4 && info.bpp == 4) ||
      ((c == kBitfields || c == kAlphaBitfields) && (info.bpp == 16 || info.bpp == 32));
  // Run-length data must be stored bottom-up; top-down RLE is refused.
  if (!okCompression || ((c == kRle8 || c == kRle4) && info.topDown)) {
    IVLOG_E("compression %d with %d bits per pixel not supported", c, info.bpp);
    return false;
  }
  if (!withPalette) return true;

  long pos = 14 + static_cast<long>(infoSize);
  if (c == kBitfields || c == kAlphaBitfields) {
    // Masks sit inside headers of 52 bytes or more; shorter headers are followed by three masks,
    // or four with alpha bit fields.
    const int count = (c == kAlphaBitfields || infoSize >= 56) ? 4 : 3;
    if (infoSize >= 52) {
      for (int i = 0; i < 3; ++i) info.masks[i] = le32(h + 40 + 4 * i);
      if (infoSize >= 56) info.masks[3] = le32(h + 52);
    } else {
      uint8_t m[16];
      if (fread(m, 1, 4 * count, file) != static_cast<size_t>(4 * count)) return false;
      for (int i = 0; i < count; ++i) info.masks[i] = le32(m + 4 * i);
      pos += 4 * count;
    }
  } else if (info.bpp == 16) {
    // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels take B, G, R from the low
    // three bytes; the alpha mask stays 0, so such pixels come out opaque.
    info.masks[0] = 0x7c00;
    info.masks[1] = 0x03e0;
    info.masks[2] = 0x001f;
  } else if (info.bpp == 32) {
    info.masks[0] = 0xff0000;
    info.masks[1] = 0x00ff00;
    info.masks[2] = 0x0000ff;  // the fourth byte of plain 32-bit rows is padding
  }
  if (info.bpp <= 8) {
    const int entry = infoSize == 12 ? 3 : 4;
    // The colours-used count sits at offset 32 of the info header; 0, or more than 2^bpp, means
    // the full 2^bpp. For 8 bits that is 256 four-byte entries, 1024 bytes.
    uint32_t used = infoSize >= 40 ? le32(h + 32) : 0;
    const uint32_t most = 1u << info.bpp;
    if (used == 0 || used > most) used = most;
    std::vector<uint8_t> raw(static_cast<size_t>(used) * entry);
    const size_t got = fread(raw.data(), 1, raw.size(), file);
    // A short read keeps the whole entries that arrived; only a read with no whole entry is
    // refused.
    info.paletteSize = static_cast<int>(got / entry);
    if (info.paletteSize == 0) {
      IVLOG_E("no palette");
      return false;
    }
    info.palette.resize(static_cast<size_t>(info.paletteSize) * 3);
    // Only B, G, R of each entry are kept; the fourth byte of 4-byte entries is dropped.
    for (int i = 0; i < info.paletteSize; ++i) memcpy(&info.palette[i * 3], &raw[i * entry], 3);
  }
  (void)pos;
  return true;
}

// Shift and width of a channel mask, to spread its bits over 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  uint8_t get(uint32_t v) const {
    if (!mask || !bits) return 0;
    const uint32_t x = (v & mask) >> shift;
    // Fields of 8 or more bits keep their top 8; narrower fields are scaled to 0..255 with
    // rounding. For example, a 5-bit 16 gives (16 x 255 + 15) / 31 = 132, and 31 gives 255.
    if (bits >= 8) return static_cast<uint8_t>(x >> (bits - 8));
    return static_cast<uint8_t>((x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
  }
};

// shift is the lowest set bit and bits the run of set bits above it, so 0x03e0 gives shift 5, bits
// 5; in a mask with gaps only the lowest run counts.
Channel channelOf(uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1)) ++c.bits;
  return c;
}

// Turns file rows into opaque or premultiplied BGRA and passes them to the resampler; the RLE path
// also uses it to paint palette indexes.
class RowWriter {
 public:
  RowWriter(const BmpInfo& info, Resampler& resampler) : mInfo(info), mResampler(resampler) {
    for (int i = 0; i < 4; ++i) mChannels[i] = channelOf(info.masks[i]);
  }
  // Palette colours are always opaque; an index beyond the palette is logged only the first time
  // for each writer.
  void paletteColour(int index, uint8_t* out) {
    if (index < mInfo.paletteSize) {
      memcpy(out, &mInfo.palette[index * 3], 3);
    } else {
      out[0] = out[1] = out[2] = 0;  // an index beyond the palette shows black
      if (!mWarned) IVLOG_D("palette index %d out of range", index);
      mWarned = true;
    }
    out[3] = 255;
  }
  // One uncompressed file row to BGRA.
  void convert(const uint8_t* src, uint8_t* out) {
    const int w = static_cast<int>(mInfo.width);
    switch (mInfo.bpp) {
      case 1:
      case 4:
      case 8: {
        const int bpp = mInfo.bpp, perByte = 8 / bpp, mask = (1 << bpp) - 1;
        for (int x = 0; x < w; ++x) {
          // Pixels are packed from the high bits down: at 4 bits, x = 0 takes the high nibble
          // (shift 4) and x = 1 the low one; at 1 bit, x = 0 takes bit 7.
          const int shift = 8 - bpp * (x % perByte + 1);
          paletteColour((src[x / perByte] >> shift) & mask, out + x * 4);
        }
        break;
      }
      case 24:
        // File order is already B, G, R, so only an opaque alpha is added.
        for (int x = 0; x < w; ++x) {
          out[x * 4] = src[x * 3];
          out[x * 4 + 1] = src[x * 3 + 1];
          out[x * 4 + 2] = src[x * 3 + 2];
          out[x * 4 + 3] = 255;
        }
        break;
      default: {
        const bool alpha = mChannels[3].mask != 0;
        for (int x = 0; x < w; ++x) {
          const uint32_t v = mInfo.bpp == 16 ? le16(src + x * 2) : le32(src + x * 4);
          uint8_t* p = out + x * 4;
          p[0] = mChannels[2].get(v);
          p[1] = mChannels[1].get(v);
          p[2] = mChannels[0].get(v);
          p[3] = alpha ? mChannels[3].get(v) : 255;
        }
        // Decoders hand out premultiplied BGRA, so rows with an alpha mask are premultiplied here;
        // opaque rows need no change.
        if (alpha) premultiplyRow(out, w);
        break;
      }
    }
  }
  void push(const uint8_t* row) { mResampler.pushRow(row); }

 private:
  const BmpInfo& mInfo;
  Resampler& mResampler;
  Channel mChannels[4];
  bool mWarned = false;
};

// Run-length data, row by row. The column is kept within 0..w (a delta
// escape can ask to move far past the row, and nothing may be written
// there), and a stream of commands far longer than the picture needs is
// refused: no encoder writes more than about one command per pixel, nor
// more than a few that neither paint nor move.
bool decodeRle(DecodeJob& job, const BmpInfo& info, RowWriter& writer, std::vector<uint8_t>& row) {
  FILE* file = job.file;
  const int w = static_cast<int>(info.width), h = static_cast<int>(info.height);
  const bool four = info.compression == kRle4;
  // A 100 x 50 image allows 100 x 50 + 2 x 50 + 64 = 5164 commands. decodeRle returns true on a
  // short file, an end-of-bitmap escape or a truncated command.
  const long long maxCommands = info.width * info.height + 2 * info.height + 64;
  constexpr long long kMaxIdle = 4096;
  long long commands = 0, idle = 0;
  int x = 0, y = 0, lastX = -1, lastY = -1;
  std::fill(row.begin(), row.end(), 0);
  auto nextRow = [&]() {
    writer.push(row.data());
    std::fill(row.begin(), row.end(), 0);
    x = 0;
    ++y;
  };
  auto put = [&](int index) {
    writer.paletteColour(index, &row[static_cast<size_t>(x) * 4]);
    ++x;
  };
  while (y < h) {
    if (++commands > maxCommands) {
      IVLOG_E("%lld run-length commands for %d x %d pixels", commands, w, h);
      return job.fail(DECODE_TOO_COSTLY);
    }
    // The stop flag is polled every 65,536 commands, and once per completed row.
    if ((commands & 0xffff) == 0 && job.stopped()) return job.fail(DECODE_CANCELLED);
    // idle counts commands that begin where the previous one began, that is, ones after which
    // nothing was painted and the position did not move.
    if (x == lastX && y == lastY && ++idle > kMaxIdle) {
      IVLOG_E("%lld run-length commands that neither paint nor move", idle);
      return job.fail(DECODE_TOO_COSTLY);
    }
    lastX = x;
    lastY = y;
    const int count = getc(file);
    const int value = getc(file);
    if (count == EOF || value == EOF) break;  // a short file: the rest stays transparent
    if (count > 0) {
      // An encoded run repeats one index; in RLE4 it alternates the byte's high and low nibbles.
      // Pixels past the row's end are dropped.
      for (int i = 0; i < count && x < w; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    // Escapes: 0 ends the row, 1 ends the bitmap, 2 moves by dx and dy, and 3..255 start a literal
    // run of that many pixels.
    if (value == 0) {
      nextRow();
      if (job.stopped()) return job.fail(DECODE_CANCELLED);
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      const int dx = getc(file), dy = getc(file);
      if (dx == EOF || dy == EOF) break;
      x = std::min(w, x + dx);  // x <= w and dx <= 255: no overflow
      // Each row moved over is pushed as it stands, the first with whatever was painted and the
      // rest blank, and the column is carried over.
      for (int i = 0; i < dy && y < h; ++i) {
        const int keepX = x;
        nextRow();
        x = keepX;
      }
    } else {
      // A literal of value pixels takes value bytes in RLE8, or half that rounded up in RLE4;
      // value is at most 255, so literal always has room.
      const int bytes = four ? (value + 1) / 2 : value;
      uint8_t literal[256];
      if (fread(literal, 1, static_cast<size_t>(bytes), file) != static_cast<size_t>(bytes)) break;
      for (int i = 0; i < value && x < w; ++i)
        put(four ? ((i & 1) ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i]);
      if (bytes & 1) getc(file);  // literal runs are padded to 16 bits
    }
  }
  // A row cut off partway is still pushed with whatever was painted.
  if (y < h && x > 0) writer.push(row.data());
  return true;
}

}  // namespace

// Reads the header only, without palette or masks; any refusal by readInfo is reported as damaged.
DecodeStatus readBmpSize(FILE* file, long long& width, long long& height) {
  BmpInfo info;
  if (!readInfo(file, info, false)) return DECODE_DAMAGED;
  width = info.width;
  height = info.height;
  return DECODE_OK;
}

bool decodeBmp(DecodeJob& job) {
  FILE* file = job.file;
  BmpInfo info;
  // readInfo's vectors may throw bad_alloc, which becomes DECODE_NO_MEMORY.
  try {
    if (!readInfo(file, info, true)) return job.fail(DECODE_DAMAGED);
  } catch (const std::bad_alloc&) {
    return job.fail(DECODE_NO_MEMORY);
  }
  // This also bounds width and height for the int casts below.
  if (!imageSizeAcceptable(info.width, info.height)) return job.fail(DECODE_TOO_LARGE);
  const int w = static_cast<int>(info.width), h = static_cast<int>(info.height);
  // The pixel data starts at the file header's offset, not wherever the palette ended.
  if (fseek(file, static_cast<long>(info.dataOffset), SEEK_SET) != 0) return job.fail(DECODE_DAMAGED);
  // Rows arrive bottom-up unless the height was negative.
  Resampler resampler(w, h, job.outW, job.outH, job.out, !info.topDown);
  if (!resampler.ok()) return job.fail(DECODE_NO_MEMORY);
  RowWriter writer(info, resampler);
  std::vector<uint8_t> row, raw;
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, rounded up to 96,
  // giving 12 bytes.
  const size_t stride = ((static_cast<size_t>(w) * info.bpp + 31) / 32) * 4;
  try {
    row.assign(static_cast<size_t>(w) * 4, 0);
    if (info.compression != kRle8 && info.compression != kRle4) raw.resize(stride);
  } catch (const std::bad_alloc&) {
    return job.fail(DECODE_NO_MEMORY);
  }
  if (info.compression == kRle8 || info.compression == kRle4) {
    if (!decodeRle(job, info, writer, row)) return false;
  } else {
    for (int y = 0; y < h; ++y) {
      if (job.stopped()) return job.fail(DECODE_CANCELLED);
      // Unlike run-length data, a short uncompressed file is refused as damaged.
      if (fread(raw.data(), 1, stride, file) != stride) {
        IVLOG_E("file ends at row %d of %d", y, h);
        return job.fail(DECODE_DAMAGED);
      }
      writer.convert(raw.data(), row.data());
      writer.push(row.data());
    }
  }
  resampler.finish();
  return true;
}

}  // namespace BitmapFactory
