// Drives seeded random handler drags through every handler of every cell of
// every shipped layout and checks after each step that the cells still tile
// the collage, stay at least 0.14 wide and high, and keep their border edges.

#include <gtest/gtest.h>

#include <random>

#include "model/CLyMultiGridDrawRectList.h"
#include "model/style/CLyGridHandlerInfo.h"
#include "model/style/CLyGridImageInfo.h"
#include "model/style/CLyGridImageLayoutInfo.h"
#include "tests/model/ModelTestHelp.h"

using namespace pictavo::test;

namespace {

// Small, large or tiny steps along one axis or both.
CLyPoint randomDrag(std::mt19937& rng) {
  // Modes 0 to 2 give a small move and 3 to 5 a large one, on the axes m % 3 names; mode 6 gives a
  // tiny move on both axes. For example, m = 4 is a large move down only.
  std::uniform_int_distribution<int> mode(0, 6), sign(0, 1), small(1, 20), large(60, 700), tiny(1, 3);
  const int m = mode(rng), axes = m == 6 ? 2 : m % 3;  // 0: across, 1: down, 2: both
  auto pick = [&](bool on) {
    // An axis that is off gets 0; each axis draws its own sign.
    const int v = !on ? 0 : m == 6 ? tiny(rng) : m >= 3 ? large(rng) : small(rng);
    return sign(rng) ? v : -v;
  };
  // x is drawn into a variable first because the evaluation order of call arguments is
  // unspecified. A fixed order keeps each seed's drags the same on every compiler.
  const int x = pick(axes != 1);
  return CLyPoint(x, pick(axes != 0));
}

// Compares corner by corner within 1e-4; it reads b at every index of a, so b must be at least as
// long.
bool same(const std::vector<CLyFloatRectangle>& a, const std::vector<CLyFloatRectangle>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x1 - b[i].x1) > 1e-4 || std::fabs(a[i].y1 - b[i].y1) > 1e-4 ||
        std::fabs(a[i].x2 - b[i].x2) > 1e-4 || std::fabs(a[i].y2 - b[i].y2) > 1e-4)
      return false;
  return true;
}

struct Case {
  int count;
  int index;
};

class LayoutInvariants : public ::testing::TestWithParam<Case> {};

// For each cell and each handler, this runs 40 seeded runs of 150 drags, every third on a tall 720
// x 1280 canvas. The invariants are checked after every step against the starting tiling.
TEST_P(LayoutInvariants, RandomHandlerDragsKeepTheTiling) {
  const Case c = GetParam();
  CLyGridImageLayoutInfo* layout = loadedCatalogue().getGridImageLayout(c.count, c.index);
  ASSERT_TRUE(layout && layout->getImageCount() == c.count);
  for (int focus = 0; focus < c.count; ++focus) {
    const CLyGridImageInfo* info = layout->getImageInfo(focus);
    EXPECT_LE(info->getHandlerCount(), 4) << "the focus box shows at most four handlers";
    for (int h = 0; h < info->getHandlerCount(); ++h) {
      bool moved = false;
      for (int seed = 0; seed < 40; ++seed) {
        // The seed mixes run, cell and handler, so a failure report can be replayed exactly.
        std::mt19937 rng(static_cast<unsigned>(seed * 7919 + focus * 31 + h));
        CLyMultiGridDrawRectList list;
        const bool tall = seed % 3 == 2;
        fillList(list, c.count, c.index, tall ? 720 : 1000, tall ? 1280 : 800);
        const auto initial = snapshot(list);
        // Checking the start against itself makes a layout broken as shipped fail before any drag.
        ASSERT_TRUE(checkInvariants(initial, initial).empty()) << describe(initial);
        for (int step = 0; step < 150; ++step) {
          const CLyPoint drag = randomDrag(rng);
          const auto before = snapshot(list);
          list.updateItem(focus, info, h, drag);
          const auto after = snapshot(list);
          const std::string fault = checkInvariants(after, initial);
          ASSERT_TRUE(fault.empty()) << "focus " << focus << ", handler " << h << ", seed " << seed
                                     << ", step " << step << ", drag (" << drag.x << ", " << drag.y
                                     << "): " << fault << "\n before:" << describe(before)
                                     << "\n after: " << describe(after);
          // Compared with the start, not the previous step, so a handler counts as working if any
          // step leaves the tiling changed.
          moved = moved || !same(after, initial);
        }
        list.clear(true);
      }
      EXPECT_TRUE(moved) << "handler " << h << " of cell " << focus << " never moves anything";
    }
  }
}

// Every cell can be resized from each of its inner edges.
TEST_P(LayoutInvariants, EveryCellHasAHandlerOnEachInnerEdge) {
  // Edges on the collage border start as covered. A handler's variation for a 0.1 drag covers the
  // left or top edge when it shifts it. It covers the right or bottom edge when shift plus size
  // change (x1 + x2, y1 + y2) is nonzero.
  const Case c = GetParam();
  CLyGridImageLayoutInfo* layout = loadedCatalogue().getGridImageLayout(c.count, c.index);
  for (int focus = 0; focus < c.count; ++focus) {
    const CLyGridImageInfo* info = layout->getImageInfo(focus);
    const CLyFloatRectangle& r = info->getRect();
    bool moves[4] = {r.x1 == 0.0f, r.y1 == 0.0f, r.x2 == 1.0f, r.y2 == 1.0f};
    for (int h = 0; h < info->getHandlerCount(); ++h) {
      CLyFloatRectangle v(0, 0, 0, 0);
      info->getHandlerInfo(h)->getImageVariation(focus, 0.1f, 0.1f, &v);
      moves[0] = moves[0] || v.x1 != 0.0f;
      moves[1] = moves[1] || v.y1 != 0.0f;
      moves[2] = moves[2] || (v.x1 + v.x2 != 0.0f && r.x2 != 1.0f);
      moves[3] = moves[3] || (v.y1 + v.y2 != 0.0f && r.y2 != 1.0f);
    }
    EXPECT_TRUE(moves[0] && moves[1] && moves[2] && moves[3]) << "cell " << focus;
  }
}

std::vector<Case> allLayouts() {
  std::vector<Case> cases;
  for (int count = 2; count <= 6; ++count)
    for (int index = 0; index < loadedCatalogue().getLayoutCount(count); ++index)
      cases.push_back({count, index});
  return cases;
}

// Names each case photos<count>_layout<index> so a failing layout can be told apart in the report.
INSTANTIATE_TEST_SUITE_P(AllShippedLayouts, LayoutInvariants, ::testing::ValuesIn(allLayouts()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return "photos" + std::to_string(info.param.count) + "_layout" +
                                  std::to_string(info.param.index);
                         });

}  // namespace
