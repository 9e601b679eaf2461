// GIF through giflib: the first image of the file, placed on the logical
// screen, with the transparent colour of its graphic control block. Rows go
// straight to the Resampler; an interlaced image is gathered first (one
// byte per visible pixel) because its rows arrive out of order.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <gif_lib.h>

#include "codec/BitmapFactory.h"
#include "codec/CodecLog.h"
#include "codec/ImageDecoders.h"
#include "codec/Resampler.h"

namespace BitmapFactory {
namespace {

int readFromFile(GifFileType* gif, GifByteType* buffer, int length) {
  return static_cast<int>(fread(buffer, 1, static_cast<size_t>(length), static_cast<FILE*>(gif->UserData)));
}

struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    if (gif) {
      int error = 0;
      DGifCloseFile(gif, &error);
    }
  }
};

GifFileType* openGif(FILE* file) {
  int error = 0;
  GifFileType* gif = DGifOpen(file, readFromFile, &error);
  if (!gif) IVLOG_E("giflib: %s", GifErrorString(error));
  return gif;
}

// Maps colour indexes of one row to premultiplied BGRA.
void paletteRow(const GifByteType* indexes, int count, const ColorMapObject* map, int transparent,
                uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 4) {
    const int index = indexes[i];
    if (index == transparent) {
      out[0] = out[1] = out[2] = out[3] = 0;
    } else if (map && index < map->ColorCount) {
      const GifColorType& c = map->Colors[index];
      out[0] = c.Blue;
      out[1] = c.Green;
      out[2] = c.Red;
      out[3] = 255;
    } else if (!map) {
      out[0] = out[1] = out[2] = static_cast<uint8_t>(index);  // no colour table: grey ramp
      out[3] = 255;
    } else {
      out[0] = out[1] = out[2] = 0;  // index beyond the table: black
      out[3] = 255;
    }
  }
}

// Skips extensions up to the first image; picks up its transparent colour.
bool findFirstImage(GifFileType* gif, int& transparent) {
  transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
    if (type == TERMINATE_RECORD_TYPE) {
      IVLOG_E("no image in the file");
      return false;
    }
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
      GraphicsControlBlock gcb;
      if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    }
    while (ext) {
      if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
    }
  }
}

// Whether an interlaced image is read from its last pass alone: the odd rows
// of the image, which arrive in order, are plenty when the target has at
// most half the screen's rows, and nothing of the image's size is held.
bool oddRowsOnly(const GifFileType* gif, int outH) {
  return gif->Image.Interlace && gif->Image.Height >= 2 && static_cast<long long>(outH) * 2 <= gif->SHeight;
}

struct Visible {
  int x0, x1, y0, y1;  // the part of the image that lies on the screen
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

Visible visibleArea(const GifFileType* gif) {
  const GifImageDesc& d = gif->Image;
  // Sides and offsets are 16-bit: no sum below overflows.
  return {std::min(d.Left, gif->SWidth), std::min(d.Left + d.Width, gif->SWidth),
          std::min(d.Top, gif->SHeight), std::min(d.Top + d.Height, gif->SHeight)};
}

// Opens the file and moves to its first image; the reason on failure.
DecodeStatus openFirstImage(FILE* file, GifCloser& closer, int& transparent) {
  closer.gif = openGif(file);
  if (!closer.gif) return DECODE_DAMAGED;
  if (!imageSizeAcceptable(closer.gif->SWidth, closer.gif->SHeight)) return DECODE_TOO_LARGE;
  if (!findFirstImage(closer.gif, transparent)) return DECODE_DAMAGED;
  const GifImageDesc& desc = closer.gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0 ||
      static_cast<long long>(desc.Width) * desc.Height > kMaxImagePixels) {
    IVLOG_E("image of %d x %d refused", desc.Width, desc.Height);
    return DECODE_TOO_LARGE;
  }
  return DECODE_OK;
}

}  // namespace

DecodeStatus readGifSize(FILE* file, long long& width, long long& height) {
  GifCloser closer{openGif(file)};
  if (!closer.gif) return DECODE_DAMAGED;
  width = closer.gif->SWidth;
  height = closer.gif->SHeight;
  return DECODE_OK;
}

DecodeStatus gifWorkingBytes(FILE* file, int outW, int outH, size_t& bytes) {
  GifCloser closer{nullptr};
  int transparent = NO_TRANSPARENT_COLOR;
  const DecodeStatus status = openFirstImage(file, closer, transparent);
  if (status != DECODE_OK) return status;
  const GifFileType* gif = closer.gif;
  const Visible v = visibleArea(gif);
  // giflib's own state, a line of the image, a row of the screen, and the
  // gathered image of an interlaced file read whole.
  bytes = (64u << 10) + static_cast<size_t>(gif->Image.Width) + static_cast<size_t>(gif->SWidth) * 4 +
          resamplerWorkingBytes(gif->SWidth, gif->SHeight, outW, outH);
  if (gif->Image.Interlace && !oddRowsOnly(gif, outH) && v.width() > 0)
    bytes += static_cast<size_t>(v.width()) * v.height();
  return DECODE_OK;
}

bool decodeGif(DecodeJob& job) {
  GifCloser closer{nullptr};
  int transparent = NO_TRANSPARENT_COLOR;
  const DecodeStatus opened = openFirstImage(job.file, closer, transparent);
  if (opened != DECODE_OK) return job.fail(opened);
  GifFileType* gif = closer.gif;
  const int screenW = gif->SWidth, screenH = gif->SHeight;
  const GifImageDesc& desc = gif->Image;
  const int fw = desc.Width, fh = desc.Height, left = desc.Left, top = desc.Top;
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  const Visible vis = visibleArea(gif);
  const int visW = vis.width();
  // Half mode: only the screen rows of the image's odd-row parity are fed.
  const bool half = oddRowsOnly(gif, job.outH);
  const int parity = (top + 1) & 1;
  const int rowsFed = half ? (screenH - parity + 1) / 2 : screenH;

  Resampler resampler(screenW, rowsFed, job.outW, job.outH, job.out);
  std::vector<GifByteType> line;
  std::vector<uint8_t> row;
  std::vector<GifByteType> gathered;
  try {
    line.resize(fw);
    row.assign(static_cast<size_t>(screenW) * 4, 0);
    if (desc.Interlace && !half && visW > 0) gathered.assign(static_cast<size_t>(visW) * vis.height(), 0);
  } catch (const std::bad_alloc&) {
    IVLOG_E("no memory for %d x %d", fw, fh);
    return job.fail(DECODE_NO_MEMORY);
  }
  if (!resampler.ok()) return job.fail(DECODE_NO_MEMORY);

  auto pushScreenRow = [&](const GifByteType* indexes) {
    std::fill(row.begin(), row.end(), 0);
    if (indexes && visW > 0)
      paletteRow(indexes, visW, map, transparent, row.data() + static_cast<size_t>(vis.x0) * 4);
    resampler.pushRow(row.data());
  };
  auto readLine = [&]() {
    if (job.stopped()) return job.fail(DECODE_CANCELLED);
    if (DGifGetLine(gif, line.data(), fw) == GIF_ERROR) {
      IVLOG_E("giflib: %s", GifErrorString(gif->Error));
      return job.fail(DECODE_DAMAGED);
    }
    return true;
  };
  // The visible part of the line just read (for a screen row y).
  auto visiblePart = [&](int y) -> const GifByteType* {
    return (visW > 0 && y >= vis.y0 && y < vis.y1) ? line.data() + (vis.x0 - left) : nullptr;
  };

  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  if (!desc.Interlace) {
    for (int y = 0; y < vis.y0; ++y) pushScreenRow(nullptr);
    for (int fy = 0; fy < fh; ++fy) {
      if (top + fy >= vis.y1) break;  // the rest of the image is below the screen
      if (!readLine()) return false;
      pushScreenRow(visiblePart(top + fy));
    }
  } else if (half) {
    for (int y = parity; y < vis.y0; y += 2) pushScreenRow(nullptr);
    for (int pass = 0; pass < 4; ++pass) {
      for (int fy = kStart[pass]; fy < fh; fy += kStep[pass]) {
        if (pass == 3 && top + fy >= vis.y1) break;
        if (!readLine()) return false;
        if (pass == 3) pushScreenRow(visiblePart(top + fy));
      }
    }
  } else {
    for (int pass = 0; pass < 4; ++pass) {
      for (int fy = kStart[pass]; fy < fh; fy += kStep[pass]) {
        if (!readLine()) return false;
        const int y = top + fy;
        if (y < vis.y0 || y >= vis.y1 || visW <= 0) continue;
        memcpy(&gathered[static_cast<size_t>(y - vis.y0) * visW], line.data() + (vis.x0 - left),
               static_cast<size_t>(visW));
      }
    }
    for (int y = 0; y < vis.y0; ++y) pushScreenRow(nullptr);
    for (int y = vis.y0; y < vis.y1; ++y)
      pushScreenRow(visW > 0 ? &gathered[static_cast<size_t>(y - vis.y0) * visW] : nullptr);
  }
  // Screen rows below the image stay transparent.
  resampler.finish();
  return true;
}

}  // namespace BitmapFactory
