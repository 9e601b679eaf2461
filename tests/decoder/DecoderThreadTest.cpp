// The decoder threads: target sizes, upright results, the PNG lock, bad
// files and broken EXIF, and six threads at once (run under TSan too).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/BitmapFactory.h"
#include "codec/DecodeBudget.h"
#include "common/CLyAppData.h"
#include "model/CLyImageDecoderThread.h"
#include "model/ILyMultiGridListener.h"
#include "platform/core/CLyStopRequest.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {

class Collector : public ILyMultiGridListener {
 public:
  ~Collector() override {
    for (auto& r : mResults) delete r.second;
  }
  void onInvalidateMultiGrid(int index, Bitmap* bitmap) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mResults[index] = bitmap;
    ++mCalls;
    mChanged.notify_all();
  }
  void onDecodeRefused(int index, DecodeStatus reason) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mReasons[index] = reason;
  }
  DecodeStatus reason(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mReasons.find(index);
    return it == mReasons.end() ? DECODE_OK : it->second;
  }
  bool waitFor(int calls, int millis = 20000) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(millis), [&] { return mCalls >= calls; });
  }
  int calls() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
  }
  Bitmap* result(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mResults.find(index);
    return it == mResults.end() ? nullptr : it->second;
  }
  bool has(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    return mResults.count(index) != 0;
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::map<int, Bitmap*> mResults;
  std::map<int, DecodeStatus> mReasons;
  int mCalls = 0;
};

// Runs one decode to the end (the object's destruction joins).
Bitmap* decodeOne(Collector& c, const std::string& path, int index = 0, float maxW = 720, float maxH = 1280) {
  {
    CLyImageDecoderThread t;
    t.setMaxDecodingSize(maxW, maxH);
    t.set(index, path, &c);
    EXPECT_TRUE(t.start());
  }
  EXPECT_TRUE(c.has(index));
  return c.result(index);
}

// Colour at (x, y) of a BGRA bitmap as a name: r, g, b or w.
char colourAt(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.getPixels() + (static_cast<size_t>(y) * b.getWidth() + x) * 4;
  const bool r = p[2] > 160, g = p[1] > 160, bl = p[0] > 160;
  if (r && g && bl) return 'w';
  if (r && !g && !bl) return 'r';
  if (g && !r && !bl) return 'g';
  if (bl && !r && !g) return 'b';
  return '?';
}

std::string corners(const Bitmap& b) {
  const int w = b.getWidth(), h = b.getHeight();
  return {colourAt(b, w / 8, h / 8), colourAt(b, w - 1 - w / 8, h / 8), colourAt(b, w / 8, h - 1 - h / 8),
          colourAt(b, w - 1 - w / 8, h - 1 - h / 8)};
}

// Raw EXIF (little-endian TIFF) of one IFD0: the orientation entry and an
// optional Exif-IFD pointer, then the next-IFD offset.
std::vector<uint8_t> rawExif(int orientation, uint32_t nextIfd, bool exifPointer = false,
                             uint32_t pointer = 0, uint16_t entryCount = 0) {
  std::vector<uint8_t> v = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  const uint16_t entries = entryCount ? entryCount : static_cast<uint16_t>(exifPointer ? 2 : 1);
  put16(v, entries);
  put16(v, 0x0112);
  put16(v, 3);
  put32(v, 1);
  put16(v, static_cast<uint32_t>(orientation));
  put16(v, 0);
  if (exifPointer) {
    put16(v, 0x8769);
    put16(v, 4);
    put32(v, 1);
    put32(v, pointer);
  }
  put32(v, nextIfd);
  return v;
}

std::pair<int, int> target(int w, int h, int orientation, float maxW, float maxH) {
  int tw = 0, th = 0;
  CLyImageDecoderThread::computeTarget(w, h, orientation, maxW, maxH, &tw, &th);
  return {tw, th};
}

std::pair<int, int> cover(int w, int h, int orientation, float cw, float ch, std::pair<int, int> bound) {
  CLyImageDecoderThread::computeCoverTarget(w, h, orientation, cw, ch, &bound.first, &bound.second);
  return bound;
}

}  // namespace

class DecoderThread : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made on the main thread, as the application does before any decode.
    CLyAppData::getInstance();
  }
};

TEST_F(DecoderThread, TargetSizes) {
  using P = std::pair<int, int>;
  EXPECT_EQ(target(4000, 3000, 1, 720, 1280), P(720, 540));
  EXPECT_EQ(target(4000, 3000, 6, 720, 1280), P(960, 720));  // stored turned: limits exchanged
  EXPECT_EQ(target(3000, 4000, 8, 1080, 1920), P(810, 1080));
  EXPECT_EQ(target(500, 400, 1, 720, 1280), P(500, 400));  // never enlarged
  EXPECT_EQ(target(60000, 1, 1, 720, 1280), P(720, 1));    // a sliver keeps a pixel
  // Many sizes: never above the limits, never enlarged, one side at its limit.
  for (int iw = 1; iw < 6000; iw += 397) {
    for (int ih = 1; ih < 6000; ih += 411) {
      const P t = target(iw, ih, 1, 720, 1280);
      ASSERT_TRUE(t.first <= std::min(720, iw) && t.second <= std::min(1280, ih)) << iw << "x" << ih;
      ASSERT_TRUE(t.first == 720 || t.second == 1280 || t == P(iw, ih)) << iw << "x" << ih;
    }
  }
}

// Screens of 3000 px or more: the target is the largest size the codec
// decodes (below kMaxDecodeSide per side), in the photo's shape.
TEST_F(DecoderThread, LargeScreensDecodeAtTheLargestSizeTheCodecTakes) {
  const int cap = BitmapFactory::kMaxDecodeSide - 1;
  for (auto screen : {std::pair{2160, 3840}, {3000, 3000}, {8192, 8192}}) {
    for (auto photo : {std::pair{4000, 6000}, {4000, 3000}, {6000, 100}, {2000, 1000}}) {
      int w = 0, h = 0;
      CLyImageDecoderThread::computeTarget(photo.first, photo.second, 1, screen.first, screen.second, &w, &h);
      EXPECT_LE(std::max(w, h), cap);
      const bool whole = w == photo.first && h == photo.second;
      EXPECT_TRUE(whole || w == std::min(cap, screen.first) || h == std::min(cap, screen.second))
          << photo.first << "x" << photo.second << " on " << screen.first << "x" << screen.second;
      EXPECT_NEAR((double)w / h, (double)photo.first / photo.second,
                  (double)photo.first / photo.second / h + 0.01);
    }
  }
  TempDir dir;
  ASSERT_TRUE(writeJpeg(dir.file("wide.jpg"), 3100, 40, quadrants(3100, 40)));
  Collector c;
  Bitmap* b = decodeOne(c, dir.file("wide.jpg"), 0, 4000, 4000);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->getWidth(), cap);
  EXPECT_EQ(b->getHeight(), 38);
}

TEST_F(DecoderThread, APhotoStoredTurnedComesUprightWithinTheScreen) {
  TempDir dir;
  JpegOptions turned;
  turned.app1 = exifWithOrientation(6);
  ASSERT_TRUE(writeJpeg(dir.file("six.jpg"), 4000, 3000, quadrants(4000, 3000), turned));
  Collector c;
  Bitmap* b = decodeOne(c, dir.file("six.jpg"), 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(std::pair(b->getWidth(), b->getHeight()), std::pair(720, 960));
  EXPECT_EQ(corners(*b), "brwg");  // turned clockwise: the left column is now the top row
}

TEST_F(DecoderThread, BadFilesAndBrokenExif) {
  TempDir dir;
  ASSERT_TRUE(writeBytes(dir.file("text.jpg"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'}));
  ASSERT_TRUE(writeBytes(dir.file("empty.jpg"), {}));
  Collector c;
  EXPECT_EQ(decodeOne(c, dir.file("text.jpg"), 0), nullptr);
  EXPECT_EQ(decodeOne(c, dir.file("empty.jpg"), 1), nullptr);
  EXPECT_EQ(decodeOne(c, dir.file("missing.jpg"), 2), nullptr);
  EXPECT_EQ(decodeOne(c, dir.path(), 3), nullptr);
  {
    FifoTrap fifo(dir.file("fifo.png"));
    EXPECT_EQ(decodeOne(c, dir.file("fifo.png"), 4), nullptr);
    EXPECT_FALSE(fifo.sprung());
  }
  // The listener learns why, before the null bitmap.
  EXPECT_EQ(c.reason(0), DECODE_UNKNOWN_FORMAT);
  EXPECT_EQ(c.reason(1), DECODE_DAMAGED);
  EXPECT_EQ(c.reason(2), DECODE_NOT_FOUND);
  EXPECT_EQ(c.reason(3), DECODE_NOT_REGULAR_FILE);
  EXPECT_EQ(c.reason(4), DECODE_NOT_REGULAR_FILE);

  // Orientation values outside 1..8 and EXIF blocks that loop or point
  // outside themselves: the photo shows, not turned.
  std::vector<std::vector<uint8_t>> blocks = {
      exifWithOrientation(0),
      exifWithOrientation(9),
      exifWithOrientation(65535),
      rawExif(1, 8),                     // IFD0 is its own next IFD
      rawExif(1, 0, true, 8),            // the Exif IFD is IFD0 again
      rawExif(1, 0xFFFFFF00u),           // next IFD far outside
      rawExif(1, 0, true, 0x7FFFFFF0u),  // Exif IFD far outside
      rawExif(6, 0, false, 0, 0xFFFF),   // 65535 entries claimed, one present
      {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xF0},  // IFD0 outside
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    JpegOptions o;
    o.app1 = blocks[i];
    const std::string path = dir.file("exif" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(writeJpeg(path, 800, 600, quadrants(800, 600), o));
    Bitmap* b = decodeOne(c, path, 10 + static_cast<int>(i));
    ASSERT_TRUE(b) << i;
    if (i == 7) continue;  // the orientation itself is readable there: turned or not, it shows
    EXPECT_EQ(b->getWidth(), 720) << i;
    EXPECT_EQ(b->getHeight(), 540) << i;
    EXPECT_EQ(corners(*b), "rgbw") << i;
  }

  LogCapture log;
  {
    CLyImageDecoderThread t;
    t.set(0, dir.file("exif0.jpg"), nullptr);
    ASSERT_TRUE(t.start());
  }
  EXPECT_TRUE(log.contains("Invalid listener"));
  // A thread never started is deleted without a join; one is never started twice.
  { CLyImageDecoderThread idle; }
  {
    CLyImageDecoderThread t;
    Collector once;
    t.set(0, dir.file("exif0.jpg"), &once);
    EXPECT_TRUE(t.start());
    EXPECT_FALSE(t.start());
    EXPECT_TRUE(once.waitFor(1));
  }
}

TEST_F(DecoderThread, PngsDecodeOneAtATimeUnderTheAppLock) {
  TempDir dir;
  PngOptions alpha;
  alpha.alpha = true;
  ASSERT_TRUE(writePng(dir.file("a.png"), 1600, 1200, quadrants(1600, 1200), alpha));
  ASSERT_TRUE(writePng(dir.file("b.png"), 1200, 1600, quadrants(1200, 1600)));
  ASSERT_TRUE(writeJpeg(dir.file("c.jpg"), 800, 600, quadrants(800, 600)));
  Collector c;
  std::vector<std::unique_ptr<CLyImageDecoderThread>> threads;
  const char* names[] = {"a.png", "b.png", "c.jpg"};
  // While the test holds the lock no PNG can decode; the JPEG goes on.
  CLyAppData::getInstance()->lock();
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back(new CLyImageDecoderThread());
    threads.back()->set(i, dir.file(names[i]), &c);
    ASSERT_TRUE(threads.back()->start());
  }
  EXPECT_TRUE(c.waitFor(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(c.calls(), 1);
  EXPECT_TRUE(c.has(2));
  CLyAppData::getInstance()->unlock();
  EXPECT_TRUE(c.waitFor(3));
  threads.clear();
  ASSERT_TRUE(c.result(0));
  EXPECT_EQ(c.result(0)->getWidth(), 720);
  EXPECT_EQ(c.result(0)->getHeight(), 540);
  EXPECT_EQ(corners(*c.result(0)), "rgbw");
  ASSERT_TRUE(c.result(1));
  EXPECT_EQ(c.result(1)->getWidth(), 720);
  EXPECT_EQ(c.result(1)->getHeight(), 960);
}

TEST_F(DecoderThread, SixPhotosAtOnce) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    JpegOptions o;
    if (i == 1 || i == 4) o.app1 = exifWithOrientation(6);
    paths.push_back(dir.file("p" + std::to_string(i) + (i == 5 ? ".png" : ".jpg")));
    if (i == 5) {
      ASSERT_TRUE(writePng(paths.back(), 1600, 1200, photoLike(i)));
    } else {
      ASSERT_TRUE(writeJpeg(paths.back(), 1600, 1200, photoLike(i), o));
    }
  }
  Collector c;
  {
    std::vector<std::unique_ptr<CLyImageDecoderThread>> threads;
    for (int i = 0; i < 6; ++i) {
      threads.emplace_back(new CLyImageDecoderThread());
      threads.back()->setMaxDecodingSize(720, 1280);
      threads.back()->set(i, paths[i], &c);
    }
    for (auto& t : threads) ASSERT_TRUE(t->start());
    ASSERT_TRUE(c.waitFor(6));
  }
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(c.result(i)) << i;
    const bool turned = i == 1 || i == 4;
    EXPECT_EQ(c.result(i)->getWidth(), 720) << i;
    EXPECT_EQ(c.result(i)->getHeight(), turned ? 960 : 540) << i;
  }
}

// A photo decoded for one save only: the smallest DCT scale whose upright
// image still covers the cell, never above what the screen bound gives.
TEST_F(DecoderThread, CoverTargetsTakeTheSmallestCoveringScale) {
  using P = std::pair<int, int>;
  const P bound(2000, 1500);                                       // 4000 x 3000 within 2000 x 2000
  EXPECT_EQ(cover(4000, 3000, 1, 667, 700, bound), P(1000, 750));  // 1/4
  EXPECT_EQ(cover(4000, 3000, 1, 667, 1000, bound), bound);  // 1/4 is short, 3/8 unused, 1/2 is the bound
  EXPECT_EQ(cover(4000, 3000, 6, 667, 1000, bound), P(1000, 750));        // upright 750 x 1000 covers
  EXPECT_EQ(cover(4000, 3000, 1, 0, 0, bound), bound);                    // no cell
  EXPECT_EQ(cover(4000, 3000, 1, 1000, 1000, P(720, 540)), P(720, 540));  // a smaller bound is kept
  EXPECT_EQ(cover(1001, 751, 1, 100, 90, P(333, 250)), P(126, 94));       // libjpeg rounds up
  // Whatever the cell, the result covers it upright or is the bound itself.
  for (int cw = 50; cw < 2100; cw += 173) {
    for (int ch = 50; ch < 2100; ch += 191) {
      for (int o : {1, 6}) {
        const P b = target(4000, 3000, o, 2000, 2000), t = cover(4000, 3000, o, (float)cw, (float)ch, b);
        const int uw = o == 6 ? t.second : t.first, uh = o == 6 ? t.first : t.second;
        ASSERT_TRUE((t == b || (uw >= cw && uh >= ch)) && t.first <= b.first && t.second <= b.second)
            << cw << "x" << ch << " o" << o;
      }
    }
  }
}

TEST_F(DecoderThread, ACoverSizeDecodesAtTheDctScaleUpright) {
  TempDir dir;
  JpegOptions turned;
  turned.app1 = exifWithOrientation(6);
  ASSERT_TRUE(writeJpeg(dir.file("plain.jpg"), 1600, 1200, quadrants(1600, 1200)));
  ASSERT_TRUE(writeJpeg(dir.file("six.jpg"), 1600, 1200, quadrants(1600, 1200), turned));
  Collector c;
  for (int i = 0; i < 2; i++) {
    CLyImageDecoderThread t;
    t.setMaxDecodingSize(2000, 2000);
    t.setCoverSize(300, 400);
    t.set(i, dir.file(i == 0 ? "plain.jpg" : "six.jpg"), &c);
    EXPECT_TRUE(t.start());
  }
  Bitmap* plain = c.result(0);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->getWidth(), 800);  // 1/2: 600 rows cover 400, 1/4 (300) would not
  EXPECT_EQ(plain->getHeight(), 600);
  EXPECT_EQ(corners(*plain), "rgbw");
  Bitmap* six = c.result(1);
  ASSERT_TRUE(six);
  EXPECT_EQ(six->getWidth(), 300);  // 1/4, turned: 300 x 400
  EXPECT_EQ(six->getHeight(), 400);
  EXPECT_EQ(corners(*six), "brwg");
}

// A decode can be stopped: by its own thread object, or for all at once by
// the process-wide stop request (SIGTERM). Both end a wait for the budget.
TEST_F(DecoderThread, DecodesStopOnRequest) {
  TempDir dir;
  ASSERT_TRUE(writeJpeg(dir.file("a.jpg"), 800, 600, quadrants(800, 600)));
  ASSERT_TRUE(writePng(dir.file("a.png"), 800, 600, quadrants(800, 600)));
  auto& budget = BitmapFactory::DecodeBudget::instance();
  Collector c;
  {
    // Nothing left in the budget: every decode waits.
    BitmapFactory::DecodeReservation all(budget.capacity(), nullptr);
    ASSERT_EQ(all.status(), DECODE_OK);
    CLyImageDecoderThread own, jpeg, png;
    own.set(0, dir.file("a.jpg"), &c);
    jpeg.set(1, dir.file("a.jpg"), &c);
    png.set(2, dir.file("a.png"), &c);
    ASSERT_TRUE(own.start() && jpeg.start() && png.start());
    own.cancel();
    ASSERT_TRUE(c.waitFor(1));
    EXPECT_EQ(c.reason(0), DECODE_CANCELLED);
    EXPECT_EQ(own.getStatus(), DECODE_CANCELLED);
    CLyStopRequest::request(0);
    ASSERT_TRUE(c.waitFor(3));
  }
  CLyStopRequest::clear();
  EXPECT_EQ(c.reason(1), DECODE_CANCELLED);
  EXPECT_EQ(c.reason(2), DECODE_CANCELLED);
  EXPECT_EQ(c.result(1), nullptr);
  // With the budget free again, the same photo decodes.
  Bitmap* b = decodeOne(c, dir.file("a.jpg"), 3);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->getWidth(), 720);
}
