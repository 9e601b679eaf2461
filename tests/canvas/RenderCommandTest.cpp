// The headless render command: arguments, exit statuses and the picture it writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app-entry/CLyRenderCommand.h"
#include "codec/BitmapFactory.h"
#include "tests/support/HostileImages.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using pictavo::test::TempDir;

namespace {

void writePng(const std::string& path, int w, int h, double r, double g, double b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

int run(std::vector<std::string> args) {
  args.insert(args.begin(), {"pictavo", "--render"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return runRenderCommand((int)args.size(), argv.data());
}

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::ensureElm();
    a = dir.file("a.png");
    b = dir.file("b.png");
    c = dir.file("c.png");
    writePng(a, 400, 300, 1, 0, 0);
    writePng(b, 300, 400, 0, 0, 1);
    writePng(c, 500, 500, 0, 1, 0);
    FILE* f = fopen(dir.file("text.jpg").c_str(), "w");
    fputs("not a picture", f);
    fclose(f);
  }
  TempDir dir;
  std::string a, b, c;
};

}  // namespace

TEST_F(RenderCommandTest, BadArgumentsAndUnusablePhotosFailWithTheirStatus) {
  const std::string out = dir.file("out.jpg"), text = dir.file("text.jpg");
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"--layout", "0", out, a, b},  // output first
      {out, a},                      // one photo
      {out, a, b, a, b, a, b, a},    // seven
      {out, "--ratio", "4:3", a, b},
      {out, "--margin", "11", a, b},
      {out, "--roundness", "-1", a, b},
      {out, "--background", "red", a, b},
      {out, "--background", "#12345", a, b},
      {out, "--screen", "100", a, b},
      {out, "--bogus", "1", a, b},
      {out, a, b, "--layout"},
      {dir.file("out.png"), a, b},
      {out, "--layout", "2", a, b},  // two photos have layouts 0 and 1
  };
  for (const auto& args : usage) EXPECT_EQ(LY_RENDER_USAGE, run(args)) << args.size();
  EXPECT_EQ(LY_RENDER_NO_PHOTOS, run({out, a, text}));
  EXPECT_EQ(LY_RENDER_NO_PHOTOS, run({out, dir.file("missing.jpg"), text}));
  // A failed write names the failing step and the system's reason (it once
  // logged only "evas_object_image_save failed").
  pictavo::test::LogCapture log;
  EXPECT_EQ(LY_RENDER_FAILED, run({dir.file("no/such/folder/out.jpg"), a, b}));
  EXPECT_TRUE(log.contains("cannot create") && log.contains("No such file or directory"))
      << log.lines().back();
  EXPECT_NE(0, access(out.c_str(), F_OK));
  // Three given, one unusable: a two-photo collage.
  EXPECT_EQ(LY_RENDER_OK, run({out, a, text, b}));
  EXPECT_EQ(0, access(out.c_str(), F_OK));
}

TEST_F(RenderCommandTest, WritesTheCollageAtTheSaveSize) {
  auto size = [](const std::string& path) {
    DecodeOptions o;
    EXPECT_EQ(1, BitmapFactory::parseImage(path, o));
    EXPECT_EQ(IMAGE_TYPE_JPEG, o.imageType);
    return std::pair(o.outWidth, o.outHeight);
  };
  const std::string out = dir.file("out.jpg");
  ASSERT_EQ(LY_RENDER_OK, run({out, "--ratio", "3:4", "--margin", "3", "--roundness", "5", "--background",
                               "#102030", "--layout", "1", a, b, c}));
  EXPECT_EQ(std::pair(500, 666), size(out));  // the largest photo's longer side
  // --screen bounds the decoding and with it the save size: b, 300 x 400
  // bounded by 200 x 300, decodes at 200 x 266.
  ASSERT_EQ(LY_RENDER_OK, run({dir.file("out2.jpg"), "--screen", "200x300", a, b}));
  EXPECT_EQ(266, size(dir.file("out2.jpg")).first);
  // The photo of the largest area names the size: 600 x 800 decodes at
  // 216 x 288, the panorama 200 x 800 at 96 x 384, whose longer side is longer.
  writePng(dir.file("p.png"), 600, 800, 1, 0, 0);
  writePng(dir.file("pano.png"), 200, 800, 0, 0, 1);
  ASSERT_EQ(LY_RENDER_OK,
            run({dir.file("out3.jpg"), "--screen", "216x384", dir.file("p.png"), dir.file("pano.png")}));
  EXPECT_EQ(288, size(dir.file("out3.jpg")).first);
}

// A picture is never destroyed: an existing file keeps its place (the
// collage takes the next free name), and a collage the media database could
// not record stays written.
TEST_F(RenderCommandTest, SavingNeverDestroysAPicture) {
  const std::string out = dir.file("keep.jpg");
  ASSERT_TRUE(pictavo::test::writeFileBytes(out, "mine"));
  {
    pictavo::test::ScopedEnv db("PICTAVO_MEDIA_DB", "/nonexistent/dir/media.db");
    EXPECT_EQ(LY_RENDER_OK, run({out, a, b}));
  }
  EXPECT_EQ("mine", pictavo::test::readFileBytes(out));
  DecodeOptions o;
  ASSERT_EQ(1, BitmapFactory::parseImage(dir.file("keep (2).jpg"), o));
  EXPECT_EQ(IMAGE_TYPE_JPEG, o.imageType);
}

// A photo one pixel wide fills its cell: no cell is left to the background.
TEST_F(RenderCommandTest, AThinPhotoFillsItsCell) {
  writePng(dir.file("line.png"), 1, 1000, 0, 1, 0);
  const std::string out = dir.file("thin.jpg");
  ASSERT_EQ(LY_RENDER_OK, run({out, "--margin", "0", "--background", "#FF00FF", dir.file("line.png"), c}));
  DecodeOptions o, d;
  ASSERT_EQ(1, BitmapFactory::parseImage(out, o));
  d.colorFormat = BITMAP_FORMAT_BGRA;
  Bitmap* saved = BitmapFactory::decodeFile(out, d, o.outWidth, o.outHeight, 0);
  ASSERT_NE(nullptr, saved);
  int background = 0;
  for (int i = 0; i < o.outWidth * o.outHeight; i++) {
    const uint8_t* p = saved->getPixels() + (size_t)i * 4;
    background += p[2] > 200 && p[1] < 60 && p[0] > 200;
  }
  EXPECT_LT(background, o.outWidth * o.outHeight / 100);
  delete saved;
}

// JPEGs are decoded only as large as their cells need, yet the saved picture
// keeps the size the photos have on the screen, also when one photo fails
// and the others are decoded again for a layout with fewer cells.
TEST_F(RenderCommandTest, PhotosDecodedForTheirCellsKeepTheSaveSize) {
  std::vector<std::string> photos;
  for (int i = 0; i < 6; i++) {
    photos.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
    ASSERT_TRUE(pictavo::test::writeJpeg(photos.back(), 1600, 1200, pictavo::test::quadrants(1600, 1200)));
  }
  const std::string out = dir.file("out.jpg");
  std::vector<std::string> args = {out, "--screen", "1000x1000"};
  args.insert(args.end(), photos.begin(), photos.end());
  ASSERT_EQ(LY_RENDER_OK, run(args));
  DecodeOptions o;
  ASSERT_EQ(1, BitmapFactory::parseImage(out, o));
  EXPECT_EQ(1000, o.outWidth);  // 1600 x 1200 bounded by 1000 x 1000: 1000 x 750
  EXPECT_EQ(1000, o.outHeight);
  DecodeOptions photo;
  photo.colorFormat = BITMAP_FORMAT_BGRA;
  Bitmap* saved = BitmapFactory::decodeFile(out, photo, 1000, 1000, 0);
  ASSERT_NE(nullptr, saved);
  // Cell 0 (top left third) shows the photo's red top left quadrant.
  const uint8_t* p = saved->getPixels() + (static_cast<size_t>(100) * 1000 + 100) * 4;
  EXPECT_GT(p[2], 200);
  EXPECT_LT(p[1], 60);
  delete saved;

  args[0] = dir.file("out2.jpg");
  args[3] = dir.file("text.jpg");  // five usable photos, known before decoding
  ASSERT_EQ(LY_RENDER_OK, run(args));
  DecodeOptions o2;
  ASSERT_EQ(1, BitmapFactory::parseImage(args[0], o2));
  EXPECT_EQ(1000, o2.outWidth);

  // A photo refused only while decoding (a scan flood): the others, decoded
  // for cells of six, are decoded again for the screen.
  pictavo::test::JpegOptions progressive;
  progressive.progressive = true;
  ASSERT_TRUE(pictavo::test::writeJpeg(dir.file("flood.jpg"), 320, 240, pictavo::test::quadrants(320, 240),
                                       progressive));
  ASSERT_TRUE(pictavo::test::writeBytes(
      dir.file("flood.jpg"),
      pictavo::test::repeatScan(pictavo::test::readBytes(dir.file("flood.jpg")), 1, 100)));
  args[0] = dir.file("out3.jpg");
  args[3] = dir.file("flood.jpg");
  ASSERT_EQ(LY_RENDER_OK, run(args));
  DecodeOptions o3;
  ASSERT_EQ(1, BitmapFactory::parseImage(args[0], o3));
  EXPECT_EQ(1000, o3.outWidth);
}
