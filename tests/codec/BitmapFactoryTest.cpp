// The facade itself: bitmaps, file sizes, header parsing, the rules of
// decodeFile, turns and mirrors, clone, and JPEG writing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "codec/BitmapFactory.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {
// Reads one pixel as a 32-bit value, assuming 4 bytes per pixel and rows packed at width * 4.
// memcpy avoids reading a misaligned uint32_t through the byte pointer.
uint32_t at(const Bitmap& b, int x, int y) {
  uint32_t v;
  memcpy(&v, b.getPixels() + (static_cast<size_t>(y) * b.getWidth() + x) * 4, 4);
  return v;
}
// Takes the bytes in B, G, R order: p[2] is red and p[0] is blue. Each channel must be within 23
// of the expected value, which leaves room for JPEG loss.
bool near(const uint8_t* p, int r, int g, int b) {
  return std::abs(p[2] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[0] - b) < 24;
}
}  // namespace

TEST(BitmapFactory, BitmapsHaveTheSizeOfTheirFormatAndStartCleared) {
  // Expected sizes for a 5 x 3 bitmap. Formats 8, 7 and 5 take 4 bytes per pixel (60 bytes) and
  // format 0 takes 2 (30 bytes). Format 2 is one byte per pixel plus two planes at half size
  // rounded up: 15 + 2 * 3 * 2 = 27. The unlisted format 42 is expected to give 30 bytes.
  struct Case {
    int format;
    size_t size;
  } cases[] = {{8, 4u * 5 * 3}, {7, 4u * 5 * 3},      {5, 4u * 5 * 3},
               {0, 2u * 5 * 3}, {2, 15u + 2 * 3 * 2}, {42, 30u}};
  for (const Case& c : cases) {
    std::unique_ptr<Bitmap> b(BitmapFactory::createBitmap(5, 3, c.format));
    ASSERT_TRUE(b) << c.format;
    EXPECT_EQ(b->getByteSize(), c.size) << c.format;
    // Every byte is checked, so a bitmap that is only partly cleared fails here.
    for (size_t i = 0; i < c.size; ++i) ASSERT_EQ(b->getPixels()[i], 0);
  }
  // 4.8 MB: past the size that asks for huge pages, and still cleared.
  std::unique_ptr<Bitmap> large(BitmapFactory::createBitmap(1200, 1000, 8));
  ASSERT_TRUE(large);
  // A step of 4093 samples about 1170 bytes across the 4.8 MB buffer instead of reading all of it.
  for (size_t i = 0; i < large->getByteSize(); i += 4093) ASSERT_EQ(large->getPixels()[i], 0);
  LogCapture log;
  EXPECT_EQ(BitmapFactory::createBitmap(0, 3, 8), nullptr);
  EXPECT_EQ(BitmapFactory::createBitmap(5, -1, 8), nullptr);
  // 2e9 * 2e9 * 4 bytes cannot be represented, so the call must return null rather than allocate a
  // wrapped size.
  EXPECT_EQ(BitmapFactory::createBitmap(2000000000, 2000000000, 8), nullptr);  // refused, not crashed
  // The facade's log form: file and line twice, function name, " : ".
  EXPECT_EQ(BitmapFactory::getFileSize("/nonexistent/file.jpg"), 0);
  // The last captured line is the one from the failed getFileSize call just above.
  const std::string line = log.lines().back();
  EXPECT_NE(line.find("BitmapFactory.cpp: getFileSize("), std::string::npos) << line;
  EXPECT_NE(line.find(") > [F:BitmapFactory.cpp\tL:"), std::string::npos) << line;
  EXPECT_NE(line.find("] getFileSize : file open fail"), std::string::npos) << line;
}

TEST(BitmapFactory, FileSizeAndParseOfEveryType) {
  TempDir dir;
  LogCapture log;
  ASSERT_TRUE(writeBytes(dir.file("empty.jpg"), {}));
  EXPECT_EQ(BitmapFactory::getFileSize(dir.file("empty.jpg")), 0);
  EXPECT_TRUE(log.contains("file length is zero"));
  EXPECT_EQ(BitmapFactory::getFileSize(dir.path()), 0);  // a folder is not a file
  DecodeOptions o;
  EXPECT_EQ(BitmapFactory::parseImage(dir.file("empty.jpg"), o), 0);
  // The empty file must be refused by the size check alone, before any decoder is created.
  EXPECT_FALSE(log.contains("CreateDecInfo"));  // refused before any decoder opened it

  ASSERT_TRUE(writeJpeg(dir.file("a.jpg"), 40, 30, quadrants(40, 30)));
  ASSERT_TRUE(writePng(dir.file("a.png"), 41, 31, quadrants(41, 31)));
  ASSERT_TRUE(writeGif(dir.file("a.gif"), 42, 32, [](int x, int) { return x % 3; }));
  ASSERT_TRUE(writeBytes(dir.file("a.bmp"), makeBmp(43, 33, 24, quadrants(43, 33))));
  ASSERT_TRUE(writeBytes(dir.file("a.wbmp"), makeWbmp(44, 34, [](int x, int) { return x & 1; })));
  ASSERT_TRUE(writeBytes(dir.file("text.jpg"), {'h', 'e', 'l', 'l', 'o', '\n'}));
  // Just a GIF signature and screen descriptor: type 4 with its size.
  ASSERT_TRUE(writeBytes(dir.file("gif.x"), {'G', 'I', 'F', '8', '9', 'a', 10, 0, 5, 0, 0, 0, 0}));
  // Expected type codes: 1 JPEG, 2 BMP, 3 PNG, 4 GIF, 5 WBMP and 0 for unrecognised data.
  // parseImage still returns 1 for the text file, reporting type 0 and a 0 x 0 size.
  struct Case {
    const char* name;
    int type, w, h;
  } cases[] = {{"a.jpg", 1, 40, 30},  {"a.png", 3, 41, 31},  {"a.gif", 4, 42, 32}, {"a.bmp", 2, 43, 33},
               {"a.wbmp", 5, 44, 34}, {"text.jpg", 0, 0, 0}, {"gif.x", 4, 10, 5}};
  for (const Case& c : cases) {
    DecodeOptions opt;
    EXPECT_EQ(BitmapFactory::parseImage(dir.file(c.name), opt), 1) << c.name;
    EXPECT_EQ(opt.imageType, c.type) << c.name;
    EXPECT_EQ(opt.outWidth, c.w) << c.name;
    EXPECT_EQ(opt.outHeight, c.h) << c.name;
    // PNG (type 3) is reported as not supported, matching decodeFile's refusal of PNG further
    // down.
    EXPECT_EQ(BitmapFactory::isSupportedType(c.type), c.type != 0 && c.type != 3) << c.name;
  }
  ASSERT_TRUE(writeBytes(dir.file("short.gif"), {'G', 'I', 'F'}));
  EXPECT_EQ(BitmapFactory::parseImage(dir.file("short.gif"), o), 0);  // unreadable header
  EXPECT_TRUE(log.contains("parseImage : CreateDecInfo fail"));
  DecodeOptions busy;
  // A nonzero handle marks the options as already in use, so parseImage refuses them; each parse
  // needs fresh options.
  busy.handle = 5;
  EXPECT_EQ(BitmapFactory::parseImage(dir.file("a.jpg"), busy), 0);
  EXPECT_TRUE(log.contains("parseImage : handle fail"));
}

TEST(BitmapFactory, DecodeFileRules) {
  TempDir dir;
  ASSERT_TRUE(writeJpeg(dir.file("a.jpg"), 64, 48, quadrants(64, 48)));
  ASSERT_TRUE(writePng(dir.file("a.png"), 64, 48, quadrants(64, 48)));
  LogCapture log;
  DecodeOptions o;
  o.colorFormat = 8;
  // A 64 x 48 source can be upscaled to 2999 x 2999. The loop below shows that 3000 on either
  // side, zero or a negative side is refused.
  std::unique_ptr<Bitmap> big(BitmapFactory::decodeFile(dir.file("a.jpg"), o, 2999, 2999, 0));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->getWidth(), 2999);
  for (auto wh : {std::pair<int, int>{3000, 2000}, {0, 10}, {10, 0}, {-5, 10}, {10, 3000}}) {
    // The log is cleared so each refused size must produce its own message.
    log.clear();
    EXPECT_EQ(BitmapFactory::decodeFile(dir.file("a.jpg"), o, wh.first, wh.second, 0), nullptr);
    EXPECT_TRUE(log.contains("decodeFile : not support image resolution"));
  }
  EXPECT_EQ(BitmapFactory::decodeFile(dir.file("a.png"), o, 32, 24, 0), nullptr);
  EXPECT_TRUE(log.contains("decodeFile : not support file type"));
  EXPECT_EQ(BitmapFactory::decodeFile(dir.file("missing.jpg"), o, 32, 24, 0), nullptr);
  EXPECT_TRUE(log.contains("decodeFile : CreateDecInfo fail"));
  DecodeOptions busy;
  busy.handle = 1;
  EXPECT_EQ(BitmapFactory::decodeFile(dir.file("a.jpg"), busy, 32, 24, 0), nullptr);
  EXPECT_TRUE(log.contains("decodeFile : getHandle fail"));
}

// Every turn and the mirror move every pixel where its definition says, in
// small bitmaps of either pixel size and in a large one (the tiled loops).
TEST(BitmapFactory, TurnsAndMirrorMoveEveryPixel) {
  using Where =
      std::function<std::pair<int, int>(int x, int y, int w, int h)>;  // output pixel -> source pixel
  // Each kind pairs a rotate code (1, 2, 3) or -1 for mirror with a map from an output pixel to
  // its source pixel. In the 3 x 2 clockwise case, output (0, 0) comes from source (0, 1).
  const std::pair<int, Where> kinds[] = {
      {1,
       [](int x, int y, int, int h) {
         return std::pair{y, h - 1 - x};
       }},  // clockwise
      {2,
       [](int x, int y, int w, int h) {
         return std::pair{w - 1 - x, h - 1 - y};
       }},  // half turn
      {3,
       [](int x, int y, int w, int) {
         return std::pair{w - 1 - y, x};
       }},  // counter-clockwise
      {-1,
       [](int x, int y, int w, int) {
         return std::pair{w - 1 - x, y};
       }},  // mirror
  };
  for (auto size : {std::pair{3, 2}, {1200, 1000}}) {
    for (int format : {8, 0}) {
      // Format 0 is tried only on the small bitmap; the 1200 x 1000 case runs only with 4-byte
      // pixels.
      if (format == 0 && size.first > 3) continue;
      const int w = size.first, h = size.second, bpp = format == 8 ? 4 : 2;
      for (const auto& kind : kinds) {
        std::unique_ptr<Bitmap> b(BitmapFactory::createBitmap(w, h, format));
        auto code = [bpp](const uint8_t* p) { return bpp == 4 ? *(const uint32_t*)p : *(const uint16_t*)p; };
        for (int y = 0; y < h; y++)
          for (int x = 0; x < w; x++) {
            uint8_t* p = b->getPixels() + ((size_t)y * w + x) * bpp;
            // Each pixel is labelled y << 11 | x, and 11 bits hold any x up to 1199. For example,
            // (2, 1) becomes 2050. With 2-byte pixels only the low 16 bits are stored.
            const uint32_t v = (uint32_t)(y << 11 | x);
            memcpy(p, &v, bpp);
          }
        if (kind.first < 0)
          BitmapFactory::mirror(*b);
        else
          BitmapFactory::rotate(*b, kind.first);
        const bool turned = kind.first == 1 || kind.first == 3;
        // The size is checked before the pixel loop, so a wrong shape stops the test instead of
        // reading out of range.
        ASSERT_EQ(b->getWidth(), turned ? h : w);
        const int ow = b->getWidth(), oh = b->getHeight();
        int wrong = 0;
        for (int y = 0; y < oh; y++)
          for (int x = 0; x < ow; x++) {
            const auto src = kind.second(x, y, w, h);
            // Masked to 16 bits for 2-byte pixels, matching what was written.
            const uint32_t want = (uint32_t)(src.second << 11 | src.first) & (bpp == 4 ? ~0u : 0xFFFFu);
            // Mismatches are counted rather than asserted one by one, so a broken turn reports
            // once instead of once per pixel.
            wrong += code(b->getPixels() + ((size_t)y * ow + x) * bpp) != want;
          }
        EXPECT_EQ(0, wrong) << "kind " << kind.first << ", " << w << "x" << h << ", format " << format;
      }
    }
  }
  LogCapture log;
  Bitmap empty;
  // A default Bitmap has no buffer; rotate logs "Invalid buffer" instead of touching memory.
  BitmapFactory::rotate(empty, 1);
  EXPECT_TRUE(log.contains("Invalid buffer"));
  std::unique_ptr<Bitmap> b(BitmapFactory::createBitmap(3, 2, 8));
  // Code 7 matches no turn, so the bitmap keeps its 3 x 2 shape.
  BitmapFactory::rotate(*b, 7);  // not a turn: left alone
  EXPECT_EQ(b->getWidth(), 3);
}

TEST(BitmapFactory, CloneCopiesThePixels) {
  std::unique_ptr<Bitmap> b(BitmapFactory::createBitmap(4, 3, 8));
  // i * 7 truncated to a byte gives a varied pattern, so a clone that shifts or drops bytes fails
  // memcmp.
  for (size_t i = 0; i < b->getByteSize(); ++i) b->getPixels()[i] = static_cast<uint8_t>(i * 7);
  std::unique_ptr<Bitmap> c(BitmapFactory::clone(*b));
  ASSERT_TRUE(c);
  // The clone must own a separate buffer, not share the original's.
  EXPECT_NE(c->getPixels(), b->getPixels());
  EXPECT_EQ(c->getFormat(), 8);
  EXPECT_EQ(memcmp(c->getPixels(), b->getPixels(), b->getByteSize()), 0);
  LogCapture log;
  Bitmap empty;
  EXPECT_EQ(BitmapFactory::clone(empty), nullptr);
  EXPECT_TRUE(log.contains("Invalid buffer"));
}

TEST(BitmapFactory, JpegWritingRoundTripsAndRefusesBadRequests) {
  TempDir dir;
  // Rows of 416 bytes for 384 bytes of pixels. The 32 padding bytes, and every fourth byte, stay
  // 0xAB, so the writer must skip the padding and ignore the X byte.
  const int w = 96, h = 64, stride = w * 4 + 32;  // padded rows
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h, 0xAB);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint8_t* p = pixels.data() + static_cast<size_t>(y) * stride + x * 4;
      p[0] = x < w / 2 ? 0 : 255;  // B
      p[1] = y < h / 2 ? 200 : 0;  // G
      p[2] = x < w / 2 ? 255 : 0;  // R
    }
  }
  const std::string path = dir.file("w.jpg");
  ASSERT_TRUE(BitmapFactory::writeJpegBgrx(pixels.data(), w, h, stride, 80, path));
  DecodeOptions o;
  o.colorFormat = BITMAP_FORMAT_BGRA;
  std::unique_ptr<Bitmap> b(BitmapFactory::decodeFile(path, o, w, h, 0));
  ASSERT_TRUE(b);
  // Pixel (10, 10) lies in the left top area: R 255, G 200, B 0. Pixel (80, 50) lies in the right
  // bottom area: R 0, G 0, B 255.
  EXPECT_TRUE(near(b->getPixels() + (static_cast<size_t>(10) * w + 10) * 4, 255, 200, 0));
  EXPECT_TRUE(near(b->getPixels() + (static_cast<size_t>(50) * w + 80) * 4, 0, 0, 255));
  // The decoded alpha is 255 even though the source's fourth bytes were 0xAB.
  EXPECT_EQ(0xFFu, at(*b, w - 1, h - 1) >> 24);
  EXPECT_FALSE(BitmapFactory::writeJpegBgrx(nullptr, w, h, stride, 80, path));
  EXPECT_FALSE(BitmapFactory::writeJpegBgrx(pixels.data(), 0, h, stride, 80, path));
  // A stride of 380 is less than the 384 bytes one row needs.
  EXPECT_FALSE(BitmapFactory::writeJpegBgrx(pixels.data(), w, h, w * 4 - 4, 80, path));  // rows overlap
  // Qualities of 0 and 101 are both refused; 80 succeeds.
  EXPECT_FALSE(BitmapFactory::writeJpegBgrx(pixels.data(), w, h, stride, 0, path));
  EXPECT_FALSE(BitmapFactory::writeJpegBgrx(pixels.data(), w, h, stride, 101, path));
  EXPECT_FALSE(BitmapFactory::writeJpegBgrx(pixels.data(), w, h, stride, 80, dir.file("no/such/dir/x.jpg")));
  // Writes to /dev/full fail for lack of space. The check is skipped where the device is absent or
  // not writable.
  if (access("/dev/full", W_OK) == 0) {  // a full disk
    EXPECT_FALSE(BitmapFactory::writeJpegBgrx(pixels.data(), w, h, stride, 80, "/dev/full"));
  }
}
