#include "model/CLyDecodePrefetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "codec/Bitmap.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {

struct Taken {
  bool found = false;
  Bitmap* bitmap = nullptr;
  DecodeStatus why = DECODE_OK;
};

Taken take(const std::string& path, float maxW, float maxH) {
  Taken t;
  t.found = CLyDecodePrefetch::getInstance().take(path, maxW, maxH, &t.bitmap, &t.why);
  return t;
}

}  // namespace

// Seven paths of which six are taken: good photos come back decoded within
// the size, a broken one says why, and each result is handed out once and
// only for the size it was decoded for. Nobody ends the startup here: the
// limit on concurrent decodes must still let every take finish.
TEST(CLyDecodePrefetchTest, ResultsAreHandedOutOnceForTheirSizeAndBrokenPhotosSayWhy) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    paths.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
    ASSERT_TRUE(writeJpeg(paths.back(), 640, 480, photoLike(i)));
  }
  paths.push_back(dir.file("broken.jpg"));
  ASSERT_TRUE(writeBytes(paths.back(), {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F'}));
  paths.push_back(dir.file("seventh.jpg"));
  ASSERT_TRUE(writeJpeg(paths.back(), 64, 48, photoLike(9)));

  CLyDecodePrefetch::getInstance().start(paths, 320, 400);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(take(paths[i], 320, 401).found) << "another size is not this prefetch's";
    Taken t = take(paths[i], 320, 400);
    ASSERT_TRUE(t.found);
    ASSERT_NE(t.bitmap, nullptr);
    EXPECT_LE(t.bitmap->getWidth(), 640);
    EXPECT_GE(t.bitmap->getWidth(), 320);
    delete t.bitmap;
    EXPECT_FALSE(take(paths[i], 320, 400).found) << "taken twice";
  }
  Taken broken = take(paths[5], 320, 400);
  EXPECT_TRUE(broken.found);
  EXPECT_EQ(broken.bitmap, nullptr);
  EXPECT_NE(broken.why, DECODE_OK);
  EXPECT_FALSE(take(paths[6], 320, 400).found) << "at most six photos";
  CLyDecodePrefetch::getInstance().clear();
}

// The EXIF thumbnail comes upright at once; ending the startup while
// decodes wait for it, from another thread, and clearing before anything is
// taken, leave no thread behind.
TEST(CLyDecodePrefetchTest, ThumbnailsAreUprightAndStartupEndsFromAnyThread) {
  TempDir dir;
  const auto thumb = jpegBytes(160, 120, [](int, uint8_t* row) {
    for (int x = 0; x < 160; ++x) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = x < 80 ? 20 : 230;
  });
  JpegOptions sideways;
  sideways.app1 = exifWithOrientation(6, ExifPlace::IFD0, false, thumb);
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back(dir.file("s" + std::to_string(i) + ".jpg"));
    ASSERT_TRUE(writeJpeg(paths.back(), 1200, 900, photoLike(i), sideways));
  }
  for (int round = 0; round < 2; ++round) {
    CLyDecodePrefetch::getInstance().start(paths, 1080, 1920);
    Bitmap* t = nullptr;
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return (t = CLyDecodePrefetch::getInstance().thumbnail(paths[0])) != nullptr; }, 5));
    EXPECT_EQ(t->getWidth(), 120) << "turned as the photo is";
    EXPECT_EQ(t->getHeight(), 160);
    delete t;
    if (round == 1) {
      std::thread ender([] { CLyDecodePrefetch::getInstance().endStartup(); });
      for (const std::string& path : paths) {
        Taken taken = take(path, 1080, 1920);
        ASSERT_TRUE(taken.found && taken.bitmap);
        EXPECT_EQ(taken.bitmap->getWidth(), 900);
        delete taken.bitmap;
      }
      ender.join();
    }
    CLyDecodePrefetch::getInstance().clear();
  }
  EXPECT_EQ(CLyDecodePrefetch::getInstance().thumbnail(paths[0]), nullptr);
}
