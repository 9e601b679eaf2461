// Crafted files that attack the decoders' memory, time and arithmetic, and
// the reason every refusal gives. Run under ASan and UBSan too.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "codec/BitmapFactory.h"
#include "codec/DecodeBudget.h"
#include "codec/ExifOrientation.h"
#include "platform/core/CLyStopRequest.h"
#include "tests/support/HostileImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;
using BitmapFactory::DecodeBudget;

namespace {

struct Outcome {
  std::unique_ptr<Bitmap> bitmap;
  DecodeStatus status = DECODE_OK;
};

Outcome decode(const std::string& path, int w = 64, int h = 48, const std::atomic<bool>* cancel = nullptr) {
  DecodeOptions o;
  o.colorFormat = BITMAP_FORMAT_BGRA;
  o.cancel = cancel;
  Outcome out;
  out.bitmap.reset(BitmapFactory::decodeFile(path, o, w, h, 0));
  out.status = o.status;
  EXPECT_EQ(out.bitmap != nullptr, out.status == DECODE_OK) << path;
  return out;
}

DecodeStatus decodePng(const std::string& path, int w = 64, int h = 48,
                       const std::atomic<bool>* cancel = nullptr) {
  DecodeOptions o;
  o.colorFormat = BITMAP_FORMAT_BGRA;
  o.cancel = cancel;
  if (BitmapFactory::initPNGFile(o, path) != 1) return o.status;
  std::unique_ptr<Bitmap> b(BitmapFactory::createBitmap(w, h, BITMAP_FORMAT_BGRA));
  const int result = BitmapFactory::decodePNG(o, *b, w, h);
  EXPECT_EQ(result == 1, o.status == DECODE_OK);
  return o.status;
}

DecodeStatus parseStatus(const std::string& path) {
  DecodeOptions o;
  return BitmapFactory::parseImage(path, o) == 1 ? o.status
                                                 : (o.status == DECODE_OK ? DECODE_DAMAGED : o.status);
}

// The budget's capacity for one test, restored after it.
class BudgetScope {
 public:
  explicit BudgetScope(size_t capacity) : mSaved(DecodeBudget::instance().capacity()) {
    DecodeBudget::instance().setCapacity(capacity);
    DecodeBudget::instance().resetPeak();
  }
  ~BudgetScope() { DecodeBudget::instance().setCapacity(mSaved); }

 private:
  size_t mSaved;
};

}  // namespace

// Delta escapes that push the column past INT_MAX once made it negative,
// and a run then wrote far outside the row.
TEST(Hostile, RunLengthColumnNeverLeavesTheRow) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.file("deltas.bmp"), rleDeltaBmp(65535, 200, 8500000)));
  const Outcome far = decode(dir.file("deltas.bmp"));
  EXPECT_EQ(far.status, DECODE_TOO_COSTLY);  // commands that go nowhere

  // A delta past the end of the row stops at its end: what follows on that
  // row paints nothing, the next row is painted as usual.
  auto bmp = makeBmp(8, 2, 8, nullptr, 4, [](int, int) { return 0; });
  bmp.resize(14 + 40 + 4 * 4);
  bmp[30] = 1;  // RLE8; palette entry 2 is grey 2, entry 3 grey 3
  for (int b : {0, 2, 200, 0, 4, 2, 0, 0, 8, 3, 0, 1}) bmp.push_back(static_cast<uint8_t>(b));
  ASSERT_TRUE(writeBytes(dir.file("past.bmp"), bmp));
  const Outcome past = decode(dir.file("past.bmp"), 8, 2);
  ASSERT_TRUE(past.bitmap);
  const uint8_t* p = past.bitmap->getPixels();
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(p[(8 + x) * 4 + 3], 0) << x;  // bottom row: nothing painted
    EXPECT_EQ(p[x * 4], 3) << x;            // top row: colour 3
  }
}

// A FIFO given as a photo once blocked the program in open() forever.
TEST(Hostile, FifoIsRefusedWithoutBlocking) {
  TempDir dir;
  FifoTrap fifo(dir.file("photo.jpg"));
  const std::string path = dir.file("photo.jpg");
  EXPECT_EQ(parseStatus(path), DECODE_NOT_REGULAR_FILE);
  EXPECT_EQ(decode(path).status, DECODE_NOT_REGULAR_FILE);
  EXPECT_EQ(decodePng(path), DECODE_NOT_REGULAR_FILE);
  EXPECT_EQ(BitmapFactory::getFileSize(path), 0);
  EXPECT_EQ(BitmapFactory::readExifOrientation(path), BitmapFactory::EXIF_NO_DATA);
  EXPECT_FALSE(fifo.sprung()) << "a decode waited on the FIFO";
}

TEST(Hostile, EveryRefusalSaysWhy) {
  TempDir dir;
  ASSERT_TRUE(writeJpeg(dir.file("a.jpg"), 64, 48, photoLike(1)));
  ASSERT_TRUE(writeBytes(dir.file("text.jpg"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'}));
  ASSERT_TRUE(writeBytes(dir.file("empty.jpg"), {}));
  auto jpeg = readBytes(dir.file("a.jpg"));
  ASSERT_TRUE(writeBytes(dir.file("cut.jpg"), std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 30)));
  // Over the pixel cap: the header of a 10001 x 10000 picture.
  auto over = jpeg;
  for (size_t i = 2; i + 9 < over.size(); ++i) {
    if (over[i] != 0xFF || over[i + 1] != 0xC0) continue;
    over[i + 5] = 10000 >> 8, over[i + 6] = 10000 & 0xff, over[i + 7] = 10001 >> 8,
             over[i + 8] = 10001 & 0xff;
    break;
  }
  ASSERT_TRUE(writeBytes(dir.file("over.jpg"), over));
  ASSERT_TRUE(writePng(dir.file("a.png"), 20, 10, photoLike(2)));

  EXPECT_EQ(decode(dir.file("missing.jpg")).status, DECODE_NOT_FOUND);
  EXPECT_EQ(decode(dir.path()).status, DECODE_NOT_REGULAR_FILE);
  EXPECT_EQ(decode(dir.file("text.jpg")).status, DECODE_UNKNOWN_FORMAT);
  EXPECT_EQ(decode(dir.file("empty.jpg")).status, DECODE_DAMAGED);
  EXPECT_EQ(decode(dir.file("cut.jpg")).status, DECODE_DAMAGED);
  EXPECT_EQ(decode(dir.file("over.jpg")).status, DECODE_TOO_LARGE);
  EXPECT_EQ(decode(dir.file("a.jpg"), 3000, 10).status, DECODE_BAD_REQUEST);
  EXPECT_EQ(decode(dir.file("a.png")).status, DECODE_BAD_REQUEST);  // PNGs go through decodePNG
  EXPECT_EQ(decode(dir.file("a.jpg")).status, DECODE_OK);
  EXPECT_EQ(parseStatus(dir.file("missing.jpg")), DECODE_NOT_FOUND);
  EXPECT_EQ(parseStatus(dir.file("text.jpg")), DECODE_UNKNOWN_FORMAT);
  EXPECT_EQ(decodePng(dir.file("missing.png")), DECODE_NOT_FOUND);
  EXPECT_EQ(decodePng(dir.file("a.jpg")), DECODE_UNKNOWN_FORMAT);
  EXPECT_EQ(decodePng(dir.file("a.png")), DECODE_OK);

  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.file("a.jpg").c_str(), 0), 0);
  const std::string locked = dir.file("a.jpg");
  EXPECT_EQ(runUnprivileged([&] { return static_cast<int>(decode(locked).status); }),
            DECODE_PERMISSION_DENIED);

  std::set<std::string> texts;
  for (int s = DECODE_OK; s <= DECODE_CANCELLED; ++s)
    texts.insert(BitmapFactory::decodeStatusText(static_cast<DecodeStatus>(s)));
  EXPECT_EQ(texts.size(), static_cast<size_t>(DECODE_CANCELLED + 1));
}

// Six progressive 10000 x 10000 photos once took 2.3 GB. A decode now
// reserves what it needs before allocating, a progressive photo keeps its
// coefficients compact (and is decoded at a smaller DCT scale when even
// that would not fit half the budget), and one that can never fit is
// refused at once.
TEST(Hostile, DecodingStaysWithinTheBudget) {
  TempDir dir;
  JpegOptions prog;
  prog.progressive = true;
  prog.lumaH = prog.lumaV = 1;  // 4:4:4: 34 MB of coefficients in whole blocks
  ASSERT_TRUE(writeJpeg(dir.file("p.jpg"), 2400, 2400, quadrants(2400, 2400), prog));
  ASSERT_TRUE(writePng(dir.file("p.png"), 800, 600, quadrants(800, 600)));
  {
    // Whole blocks would take 34 MB; the DCT scale is lowered until the
    // compact coefficients fit half the budget.
    BudgetScope budget(16u << 20);
    for (int side : {300, 900, 1200}) {
      const Outcome o = decode(dir.file("p.jpg"), side, side);
      ASSERT_EQ(o.status, DECODE_OK) << side;
      const uint8_t* px = o.bitmap->getPixels();
      EXPECT_GT(px[2], 200) << side;  // top left red
      EXPECT_LT(px[1], 60) << side;
    }
    EXPECT_LE(DecodeBudget::instance().peak(), 16u << 20);
    EXPECT_EQ(DecodeBudget::instance().inUse(), 0u);
  }
  {
    BudgetScope budget(1u << 20);  // less than a 1000 x 750 bitmap
    EXPECT_EQ(decode(dir.file("p.jpg"), 1000, 750).status, DECODE_NO_MEMORY);
    EXPECT_EQ(decodePng(dir.file("p.png"), 800, 600), DECODE_NO_MEMORY);
    EXPECT_EQ(DecodeBudget::instance().inUse(), 0u);
  }
}

// A decode that does not fit waits for the budget, and a stop request
// ends the wait.
TEST(Hostile, DecodeWaitsForTheBudgetAndStopsOnRequest) {
  TempDir dir;
  ASSERT_TRUE(writeJpeg(dir.file("a.jpg"), 400, 300, photoLike(3)));
  BudgetScope budget(4u << 20);
  std::atomic<bool> cancel{false};
  {
    BitmapFactory::DecodeReservation everything(4u << 20, nullptr);
    ASSERT_EQ(everything.status(), DECODE_OK);
    std::thread waiter(
        [&] { EXPECT_EQ(decode(dir.file("a.jpg"), 200, 150, &cancel).status, DECODE_CANCELLED); });
    cancel = true;
    waiter.join();
    cancel = false;
    std::thread second([&] { EXPECT_EQ(decode(dir.file("a.jpg"), 200, 150).status, DECODE_CANCELLED); });
    CLyStopRequest::request(0);
    second.join();
    CLyStopRequest::clear();
  }
  // Once the budget is free again the same decode goes through.
  std::thread later([&] { EXPECT_EQ(decode(dir.file("a.jpg"), 200, 150, &cancel).status, DECODE_OK); });
  later.join();
  EXPECT_EQ(DecodeBudget::instance().inUse(), 0u);
}

// Every decoder looks at the stop flag between rows.
TEST(Hostile, EveryDecoderStopsOnRequest) {
  TempDir dir;
  JpegOptions prog;
  prog.progressive = true;
  ASSERT_TRUE(writeJpeg(dir.file("a.jpg"), 96, 64, photoLike(4)));
  ASSERT_TRUE(writeJpeg(dir.file("p.jpg"), 96, 64, photoLike(5), prog));
  ASSERT_TRUE(writePng(dir.file("a.png"), 96, 64, photoLike(6)));
  ASSERT_TRUE(writeGif(dir.file("a.gif"), 96, 64, [](int x, int y) { return (x + y) % 4; }));
  ASSERT_TRUE(writeBytes(dir.file("a.bmp"), makeBmp(96, 64, 24, photoLike(7))));
  ASSERT_TRUE(writeBytes(dir.file("a.wbmp"), makeWbmp(96, 64, [](int x, int) { return x & 1; })));
  std::atomic<bool> cancel{true};
  for (const char* name : {"a.jpg", "p.jpg", "a.gif", "a.bmp", "a.wbmp"}) {
    EXPECT_EQ(decode(dir.file(name), 48, 32, &cancel).status, DECODE_CANCELLED) << name;
    EXPECT_EQ(decode(dir.file(name), 96, 64, &cancel).status, DECODE_CANCELLED) << name;
  }
  EXPECT_EQ(decodePng(dir.file("a.png"), 48, 32, &cancel), DECODE_CANCELLED);
  cancel = false;
  EXPECT_EQ(decode(dir.file("p.jpg"), 48, 32, &cancel).status, DECODE_OK);
}

// A 5000-scan JPEG of 10000 x 10000 took 9 s. Scans that pass over the
// image far more often than any encoder's, or more scans than any encoder
// writes, are refused as they are read.
TEST(Hostile, JpegScanFloodsAreTooCostly) {
  TempDir dir;
  JpegOptions prog;
  prog.progressive = true;
  ASSERT_TRUE(writeJpeg(dir.file("p.jpg"), 640, 480, photoLike(8), prog));
  const auto jpeg = readBytes(dir.file("p.jpg"));
  const auto scans = jpegScans(jpeg);
  ASSERT_GE(scans.size(), 6u);
  // The first luma AC scan (index 1) over and over: too many passes over the blocks.
  ASSERT_TRUE(writeBytes(dir.file("passes.jpg"), repeatScan(jpeg, 1, 60)));
  EXPECT_EQ(decode(dir.file("passes.jpg")).status, DECODE_TOO_COSTLY);
  // A chroma scan (a sixth of the blocks) 100 more times: too many scans, too many passes.
  ASSERT_TRUE(writeBytes(dir.file("scans.jpg"), repeatScan(jpeg, 2, 100)));
  EXPECT_EQ(decode(dir.file("scans.jpg")).status, DECODE_TOO_COSTLY);
  // A tiny picture in a file far larger than any picture of its size needs.
  ASSERT_TRUE(writeJpeg(dir.file("tiny.jpg"), 64, 48, photoLike(9)));
  auto padded = readBytes(dir.file("tiny.jpg"));
  std::vector<uint8_t> junk(17u << 20, 0x55);
  padded.insert(padded.begin() + 2, {0xFF, 0xFE, 0x00, 0x10});  // a comment, then junk the decoder skips
  padded.insert(padded.begin() + 6, junk.begin(), junk.end());
  ASSERT_TRUE(writeBytes(dir.file("huge.jpg"), padded));
  EXPECT_EQ(decode(dir.file("huge.jpg")).status, DECODE_TOO_COSTLY);
  // A few repeats are tolerated, as libjpeg itself does.
  ASSERT_TRUE(writeBytes(dir.file("few.jpg"), repeatScan(jpeg, 2, 3)));
  EXPECT_EQ(decode(dir.file("few.jpg")).status, DECODE_OK);
  EXPECT_EQ(decode(dir.file("p.jpg")).status, DECODE_OK);
}

// An interlaced GIF for a small target reads only its last pass: the
// image still lands where it lies on the screen, as it does when gathered.
TEST(Hostile, InterlacedGifPlacedOnItsScreen) {
  TempDir dir;
  // A 40 x 40 green image at (12, 8) on a transparent 64 x 64 screen.
  for (bool interlaced : {false, true}) {
    const std::string path = dir.file(interlaced ? "i.gif" : "a.gif");
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    GifColorType colours[2] = {{0, 0, 0}, {0, 255, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    GraphicsControlBlock gcb = {0, false, 0, 0};  // colour 0 transparent
    GifByteType ext[4];
    EGifPutScreenDesc(gif, 64, 64, 1, 0, map);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
    EGifPutImageDesc(gif, 12, 8, 40, 40, interlaced, nullptr);
    std::vector<GifPixelType> line(40, 1);
    for (int y = 0; y < 40; ++y) EGifPutLine(gif, line.data(), 40);
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    for (int side : {16, 60}) {  // the last pass only, then the whole image gathered
      const Outcome o = decode(path, side, side);
      ASSERT_TRUE(o.bitmap) << path << " " << side;
      auto alpha = [&](double sx, double sy) {
        const int x = static_cast<int>(sx * side / 64), y = static_cast<int>(sy * side / 64);
        return o.bitmap->getPixels()[(static_cast<size_t>(y) * side + x) * 4 + 3];
      };
      EXPECT_EQ(alpha(32, 28), 255) << path << " " << side;  // inside the image
      EXPECT_EQ(alpha(2, 2), 0) << path << " " << side;      // screen above and left of it
      EXPECT_EQ(alpha(60, 60), 0) << path << " " << side;    // below and right of it
      EXPECT_EQ(o.bitmap->getPixels()[(static_cast<size_t>(28 * side / 64) * side + 32 * side / 64) * 4 + 1],
                255);
    }
  }
}
