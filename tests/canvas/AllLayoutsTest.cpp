// Every layout of the catalogue rendered by the hidden save-mode control (the
// save path of the application and the render command), compared pixel by
// pixel with cells computed here from the layout's fractions: margins 0 and
// 10, roundness 0 and 10, each ratio.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app-assist/WWindowController.h"
#include "codec/BitmapFactory.h"
#include "common/CLyCairoCanvas.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "tests/canvas/MultiGridTestPeer.h"
#include "tests/support/TestSupport.h"

namespace {

const uint32_t kColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
const uint32_t kBackground = 0xFF808080u;

// A cell as the layout rule places it: fractions to pixels with a border of
// m pixels around the collage and between cells twice m, corners rounded by
// r (at most half of each side).
struct Cell {
  double l, t, r, b, ax, ay;
  // How far the pixel centre (x, y) lies inside (> 0) or outside (< 0), and
  // whether the nearest edge is a corner's arc (antialiased over a pixel).
  double depth(double x, double y, bool& arc) const {
    double d = std::min(std::min(x - l, r - x), std::min(y - t, b - y));
    const double cx = x < l + ax ? l + ax : (x > r - ax ? r - ax : x);
    const double cy = y < t + ay ? t + ay : (y > b - ay ? b - ay : y);
    arc = ax > 0 && ay > 0 && cx != x && cy != y;
    if (arc) d = std::min(d, (1.0 - std::hypot((x - cx) / ax, (y - cy) / ay)) * std::min(ax, ay));
    return d;
  }
};

Cell cellOf(const float f[4], int w, int h, int margin, int roundness) {
  const int m = (int)(w * (margin * 0.0039999997f));
  const double radius = (int)(w * (roundness * 0.02f));
  auto lo = [m](float v, int size) { return v == 0.0f ? 2 * m : (int)std::floor(0.01 + v * size) + m; };
  auto hi = [m](float v, int size) {
    return v == 1.0f ? size - 2 * m : (int)std::floor(0.01 + v * size) - m;
  };
  Cell c{(double)lo(f[0], w), (double)lo(f[1], h), (double)hi(f[2], w), (double)hi(f[3], h), 0, 0};
  c.r = std::max(c.r, c.l + 1);
  c.b = std::max(c.b, c.t + 1);
  c.ax = std::min(radius, (c.r - c.l) / 2);
  c.ay = std::min(radius, (c.b - c.t) / 2);
  return c;
}

// Equal but for a level or two of antialiasing where two arcs meet an edge.
bool same(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs((int)(a >> shift & 255) - (int)(b >> shift & 255)) > 3) return false;
  return true;
}

}  // namespace

TEST(AllLayoutsTest, SavedPixelsMatchIndependentlyComputedCells) {
  pictavo::test::ensureElm();
  CLyMultiGridStyleManager& styles = CLyMultiGridStyleManager::getInstance();
  ASSERT_TRUE(styles.getGridLayoutCount(2) > 0 || styles.initialize());
  auto* window = new app_assist::WWindowController("all-layouts");
  ASSERT_TRUE(window->precreate());
  Evas_Object* parent = window->getBaseLayout() ? window->getBaseLayout() : window->getEvasObj();
  pictavo::test::TempDir dir;
  const int kW = 300;
  const int ratios[3][3] = {{LY_RATIO_1_1, 1, 1}, {LY_RATIO_3_4, 3, 4}, {LY_RATIO_9_16, 9, 16}};
  int renders = 0;
  for (int count = 2; count <= 6; count++) {
    ASSERT_GT(styles.getGridLayoutCount(count), 0) << count;
    for (int layout = 0; layout < styles.getGridLayoutCount(count); layout++, renders++) {
      const int margin = renders % 2 ? 10 : 0, roundness = renders / 2 % 2 ? 10 : 0;
      const int* ratio = ratios[renders % 3];
      SCOPED_TRACE(testing::Message()
                   << count << " photos, layout " << layout << ", ratio " << ratio[1] << ":" << ratio[2]
                   << ", margin " << margin << ", roundness " << roundness);
      CLyMultiGridSrcItemList items;
      for (int i = 0; i < count; i++) {
        auto* item = new CLyMultiGridSrcItem();
        Bitmap* b = BitmapFactory::createBitmap(kW, kW, BITMAP_FORMAT_BGRA);
        std::fill_n(reinterpret_cast<uint32_t*>(b->getPixels()), kW * kW, kColours[i]);
        item->setBitmap(b, true);
        items.add(item);
      }
      float f[6][4] = {};
      ASSERT_TRUE(styles.getDrawRects(count, ratio[0], layout, f));
      CLyMultiGridDrawRectList cells;
      for (int i = 0; i < count; i++)
        cells.addItem(new CLyFloatRectangle(f[i][0], f[i][1], f[i][2], f[i][3]));
      cells.setStyleIndex(layout);
      auto* g = new CLyMultiGrid(&cells, &items, kW, kW * 2);
      g->setSaveMode(true);
      g->setUseGl(false);
      g->setViewRatio(ratio[0], false);
      g->setBackgroundColor(CLyRectangle(0x80, 0x80, 0x80, 255));
      g->setBorderMarginValue(margin);
      g->setBorderRoundnessValue(roundness);
      ASSERT_TRUE(g->prepare(window->getEvasObj(), parent) && g->create(parent, nullptr));
      g->refresh();
      ASSERT_EQ(CLySaveResult::SAVED, g->save(dir.file(std::to_string(renders) + ".jpg")));
      cairo_surface_t* picture = CLyMultiGridTestPeer::impl(g)->canvas->getSurface();
      cairo_surface_flush(picture);
      const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
      ASSERT_EQ(kW, w);
      ASSERT_EQ((int)((float)kW * ratio[2] / ratio[1]), h);
      Cell expected[6];
      for (int i = 0; i < count; i++) expected[i] = cellOf(f[i], w, h, margin, roundness);
      int wrong = 0, checked = 0;
      std::string first;
      for (int y = 0; y < h; y++) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                                                y * cairo_image_surface_get_stride(picture));
        for (int x = 0; x < w; x++) {
          uint32_t want = kBackground;
          bool decided = true, arc = false;
          for (int i = 0; i < count; i++) {
            const double d = expected[i].depth(x + 0.5, y + 0.5, arc);
            if (d > 0) want = kColours[i];
            // Straight edges lie on whole pixels; arcs (whose distance is estimated) are antialiased.
            if (std::abs(d) < (arc ? 2.0 : 0.5)) decided = false;
          }
          if (!decided) continue;
          checked++;
          if (!same(row[x], want) && wrong++ == 0)
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
      EXPECT_EQ(0, wrong) << "first at " << first;
      EXPECT_GT(checked, w * h * 9 / 10);
      g->destroy();
    }
  }
  EXPECT_EQ(32, renders);
  window->destroy();
}
