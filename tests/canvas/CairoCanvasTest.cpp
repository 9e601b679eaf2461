// The cairo canvas on a real evas image object (buffer engine): coordinates,
// paths, fills, bitmaps and the scaling filters.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "codec/Bitmap.h"
#include "codec/BitmapFactory.h"
#include "common/CLyCairoCanvas.h"
#include "tests/support/TestSupport.h"

namespace {

const CLyFloatRectangle kRed(1, 0, 0, 1);
const CLyFloatRectangle kBlue(0, 0, 1, 1);
constexpr uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, W = 0xFFFFFFFFu;

struct Px {
  int x, y;
  uint32_t value;
};

class CairoCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mWin = pictavo::test::createTestWindow(400, 400);
    mImage = evas_object_image_filled_add(evas_object_evas_get(mWin));
    evas_object_image_colorspace_set(mImage, EVAS_COLORSPACE_ARGB8888);
    evas_object_image_alpha_set(mImage, EINA_TRUE);
  }
  void TearDown() override { evas_object_del(mWin); }

  // Pixel (x, y) of the canvas surface as 0xAARRGGBB (premultiplied).
  static uint32_t px(CLyCairoCanvas& c, int x, int y) {
    cairo_surface_flush(c.getSurface());
    const unsigned char* d = cairo_image_surface_get_data(c.getSurface());
    return *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(c.getSurface()) + x * 4);
  }
  // Whole pixels, or only their alpha when `alphaOnly`.
  static void expectPx(CLyCairoCanvas& c, std::initializer_list<Px> want, bool alphaOnly = false) {
    for (const Px& p : want) {
      const uint32_t got = px(c, p.x, p.y);
      EXPECT_EQ(alphaOnly ? got >> 24 : got, p.value) << "at " << p.x << "," << p.y;
    }
  }
  // Draws `src` of the bitmap surface onto `dst`, the path limiting the fill.
  static void drawInto(CLyCairoCanvas& c, cairo_surface_t* s, const CLyFloatRectangle& dst,
                       const CLyRectangle& src) {
    c.beginPath();
    c.setRectPath(dst);
    c.drawBitmap(s, dst, src);
  }

  Evas_Object* mWin = nullptr;
  Evas_Object* mImage = nullptr;
};

// top-left red, top-right green, bottom-left blue, bottom-right white
Bitmap* quadrants(int w, int h) {
  Bitmap* b = BitmapFactory::createBitmap(w, h, BITMAP_FORMAT_BGRA);
  auto* p = reinterpret_cast<uint32_t*>(b->getPixels());
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p[y * w + x] = y < h / 2 ? (x < w / 2 ? R : G) : (x < w / 2 ? B : W);
  return b;
}

}  // namespace

TEST_F(CairoCanvasTest, CanvasIsPlacedAndSizedAndDrawsInEvasCoordinatesIntoTheObjectsPixels) {
  CLyCairoCanvas c(mImage, CLyRectangle(100, 50, 200, 120), false);
  ASSERT_TRUE(c.isValid());
  int x, y, w, h;
  evas_object_geometry_get(mImage, &x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{100, 50, 200, 120}));
  c.clear();
  c.fillRect(kRed, CLyFloatRectangle(100, 50, 10, 10));
  expectPx(c, {{0, 0, R}, {9, 9, R}, {10, 10, 0}});
  EXPECT_EQ(evas_object_image_data_get(mImage, EINA_FALSE), cairo_image_surface_get_data(c.getSurface()));
  evas_object_image_data_set(mImage, evas_object_image_data_get(mImage, EINA_FALSE));
  // Resizing and moving make a new surface; a zero size is refused, not crashed on.
  c.resize(80, 60);
  EXPECT_EQ(80, cairo_image_surface_get_width(c.getSurface()));
  EXPECT_EQ(60, cairo_image_surface_get_height(c.getSurface()));
  c.setGeometry(CLyRectangle(5, 6, 30, 20));
  evas_object_geometry_get(mImage, &x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{5, 6, 30, 20}));
  c.resize(0, 0);
  EXPECT_TRUE(c.isValid());
  // A GL request without an evas GL device falls back to software.
  CLyCairoCanvas gl(mImage, 64, 64, true);
  EXPECT_TRUE(gl.isValid() && !gl.isGl());
  gl.fillRect(kBlue, CLyFloatRectangle(0, 0, 64, 64));
  expectPx(gl, {{32, 32, B}});
}

TEST_F(CairoCanvasTest, PathsFillsClearsAndStrokes) {
  CLyCairoCanvas c(mImage, 200, 200, false);
  c.clear();
  c.fillRoundRect(kRed, CLyFloatRectangle(10, 10, 100, 100), 0, 30);  // a zero radius: square corners
  expectPx(c, {{10, 10, R}, {109, 109, R}});
  c.clear();
  // 100 x 40 with radii 50: corners become 50 x 20 ellipse quarters, not circles of 20.
  c.fillRoundRect(kRed, CLyFloatRectangle(0, 0, 100, 40), 50, 50);
  expectPx(c, {{1, 1, 0}, {98, 38, 0}, {50, 1, 255}, {1, 20, 255}, {50, 20, 255}, {100, 20, 0}, {8, 3, 0}},
           true);
  c.clear();
  c.fillFrame(kRed, CLyFloatRectangle(0, 0, 100, 100), CLyFloatRectangle(20, 20, 60, 60));
  expectPx(c, {{5, 5, R}, {50, 50, 0}});
  c.clear();
  c.fillRoundFrame(kRed, CLyFloatRectangle(0, 0, 100, 100), CLyFloatRectangle(20, 20, 60, 60), 20, 20);
  expectPx(c, {{21, 21, R}, {50, 50, 0}});  // inside the inner square, outside its rounded corner
  c.fillRect(kBlue, CLyFloatRectangle(0, 0, 100, 100));
  c.clearRect(CLyFloatRectangle(10, 10, 20, 20));
  c.fillRect(kRed, CLyFloatRectangle(10, 10, 5, 5));  // the clear did not leak its operator
  expectPx(c, {{15, 15, 0}, {5, 5, B}, {30, 30, B}, {12, 12, R}});
  c.clear();
  c.strokeRect(kRed, 4, CLyFloatRectangle(20, 20, 40, 40));
  expectPx(c, {{20, 40, 255}, {40, 40, 0}}, true);
  c.clear();
  c.strokeRoundRect(kRed, 4, CLyFloatRectangle(20, 20, 40, 40), 10, 10);
  expectPx(c, {{40, 40, 0}, {40, 20, 255}}, true);
  EXPECT_LT(px(c, 20, 20) >> 24, 255u);  // the corner is cut
}

TEST_F(CairoCanvasTest, BitmapsMapTheirSourceRectangleOntoTheDestinationAndBadOnesDrawNothing) {
  CLyCairoCanvas c(mImage, CLyRectangle(10, 20, 100, 100), false);
  c.setFilter(CAIRO_FILTER_NEAREST);
  pictavo::test::LogCapture log;
  cairo_surface_t* none = c.createSurface(nullptr);  // an empty 32 x 32 surface
  EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(none));
  EXPECT_EQ(32, cairo_image_surface_get_width(none));
  cairo_surface_destroy(none);
  Bitmap* rgb565 = BitmapFactory::createBitmap(4, 4, BITMAP_FORMAT_RGB565);
  EXPECT_EQ(nullptr, c.createSurface(rgb565));
  delete rgb565;
  Bitmap* b = quadrants(40, 40);
  cairo_surface_t* s = c.createSurface(b);
  EXPECT_EQ(b->getPixels(), cairo_image_surface_get_data(s));  // wrapped, not copied
  c.clear();
  // The green quadrant stretched onto 50 x 50; then the whole bitmap onto (50, 50).
  drawInto(c, s, CLyFloatRectangle(10, 20, 50, 50), CLyRectangle(20, 0, 20, 20));
  c.beginPath();
  c.setRectPath(CLyFloatRectangle(60, 70, 50, 50));
  c.drawBitmap(b, CLyFloatRectangle(60, 70, 50, 50));
  expectPx(c, {{0, 0, G}, {49, 49, G}, {55, 55, R}, {95, 55, G}, {55, 95, B}, {95, 95, W}});
  // Bad input consumes its path: a fill afterwards covers only its own rectangle.
  c.clear();
  c.setRectPath(CLyFloatRectangle(10, 20, 50, 50));
  c.drawBitmap(static_cast<cairo_surface_t*>(nullptr), CLyFloatRectangle(0, 0, 50, 50),
               CLyRectangle(0, 0, 1, 1));
  c.setRectPath(CLyFloatRectangle(10, 20, 50, 50));
  c.drawBitmap(static_cast<Bitmap*>(nullptr), CLyFloatRectangle(0, 0, 50, 50));
  c.fillRect(kRed, CLyFloatRectangle(10, 20, 5, 5));
  expectPx(c, {{25, 25, 0}, {2, 2, R}});
  EXPECT_TRUE(log.contains("Invalid surface") && log.contains("Invalid bitmap"));
  cairo_surface_destroy(s);
  delete b;
}

TEST_F(CairoCanvasTest, DrawIconCentresThePngAndClipsIt) {
  CLyCairoCanvas c(mImage, 100, 100, false);
  pictavo::test::TempDir dir;
  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(icon);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(icon, dir.file("i.png").c_str()));
  cairo_surface_destroy(icon);
  c.clear();
  c.drawIcon(dir.file("i.png").c_str(), CLyFloatRectangle(0, 0, 100, 100));
  expectPx(c, {{45, 45, R}, {54, 54, R}, {44, 44, 0}, {55, 55, 0}});
  c.clear();
  c.drawIcon(dir.file("i.png").c_str(), CLyFloatRectangle(0, 0, 4, 4));  // clipped to 4 x 4
  c.drawIcon(dir.file("missing.png").c_str(), CLyFloatRectangle(0, 0, 4, 4));
  expectPx(c, {{5, 5, 0}});
}

// A one-pixel checkerboard shrunk about 10 times: the box-averaged
// downscale of the save pass (and cairo's GOOD filter) give an even grey;
// bilinear, used on screen, samples it and aliases into light and dark.
TEST_F(CairoCanvasTest, SmoothDownscaleDoesNotAliasWhenShrinkingALargeCrop) {
  Bitmap* b = BitmapFactory::createBitmap(1000, 1000, BITMAP_FORMAT_BGRA);
  auto* p = reinterpret_cast<uint32_t*>(b->getPixels());
  for (int i = 0; i < 1000 * 1000; i++) p[i] = ((i % 1000 + i / 1000) & 1) ? W : 0xFF000000u;
  auto spread = [&](cairo_filter_t filter, bool smooth) {
    CLyCairoCanvas c(mImage, 100, 100, false);
    c.setFilter(filter);
    c.setSmoothDownscale(smooth);
    c.clear();
    // 97 rather than 100: a shrink by exactly 10 puts every bilinear sample
    // half-way between two texels, which hides the aliasing.
    cairo_surface_t* s = c.createSurface(b);
    drawInto(c, s, CLyFloatRectangle(0, 0, 97, 97), CLyRectangle(0, 0, 1000, 1000));
    cairo_surface_destroy(s);
    int worst = 0;  // the largest distance from the true mean grey (127.5) inside the cell
    for (int y = 10; y < 90; y++)
      for (int x = 10; x < 90; x++)
        worst = std::max(worst, std::abs(2 * (int)(px(c, x, y) & 0xFF) - 255) / 2);
    return worst;
  };
  EXPECT_LT(spread(CAIRO_FILTER_BILINEAR, true), 12);
  EXPECT_LT(spread(CAIRO_FILTER_GOOD, false), 12);
  EXPECT_GT(spread(CAIRO_FILTER_BILINEAR, false), 100);
  delete b;
}

TEST_F(CairoCanvasTest, SmoothDownscaleKeepsTheSourceRectangleInPlace) {
  CLyCairoCanvas c(mImage, CLyRectangle(10, 10, 100, 100), false);
  c.setSmoothDownscale(true);
  Bitmap* b = quadrants(400, 400);
  cairo_surface_t* s = c.createSurface(b);
  c.clear();
  drawInto(c, s, CLyFloatRectangle(10, 10, 100, 100), CLyRectangle(0, 0, 400, 400));  // 4x smaller
  expectPx(c, {{20, 20, R}, {80, 20, G}, {20, 80, B}, {80, 80, W}});
  // Only the green quadrant, 3 times smaller, at an odd offset.
  c.clear();
  drawInto(c, s, CLyFloatRectangle(10, 10, 66, 66), CLyRectangle(200, 0, 200, 200));
  expectPx(c, {{1, 1, G}, {33, 1, G}, {64, 1, G}, {1, 33, G}, {33, 33, G}, {64, 64, G}, {1, 64, G}});
  // A crop reaching past the bitmap is cut to it rather than read out of bounds.
  c.clear();
  drawInto(c, s, CLyFloatRectangle(10, 10, 50, 50), CLyRectangle(300, 300, 200, 200));
  expectPx(c, {{5, 5, W}});
  cairo_surface_destroy(s);
  delete b;
}
