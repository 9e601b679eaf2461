#include <gtest/gtest.h>

#include "model/CLyMultiGridDrawRectList.h"
#include "model/style/CLyGridImageInfo.h"
#include "model/style/CLyGridImageLayoutInfo.h"
#include "tests/model/ModelTestHelp.h"

namespace {

struct DrawRectList : ::testing::Test {
  ~DrawRectList() override { list.clear(true); }
  void add(float l, float t, float r, float b) { list.addItem(new CLyFloatRectangle(l, t, r, b)); }
  // Drags handler `h` of `cell` of the list's layout by (dx, dy) pixels.
  void drag(int count, int layout, int cell, int h, int dx, int dy) {
    list.updateItem(cell,
                    pictavo::test::loadedCatalogue().getGridImageLayout(count, layout)->getImageInfo(cell), h,
                    CLyPoint(dx, dy));
  }
  float x2(int i) { return list.getItem(i)->x2; }
  CLyMultiGridDrawRectList list;
};

::testing::AssertionResult rectIs(const CLyFloatRectangle& r, float x, float y, float w, float h) {
  if (r.x1 == x && r.y1 == y && r.x2 == w && r.y2 == h) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << r.x1 << "," << r.y1 << " " << r.x2 << "x" << r.y2;
}

// Cells in pixels: a border of m around the collage and 2m between cells,
// moved by the offset; a bad index gives an empty rectangle.
TEST_F(DrawRectList, PixelRectanglesWithBorder) {
  list.setSize(1000, 800);
  list.setSpacingStep(5);
  add(0, 0, 0.5f, 1);
  add(0.5f, 0, 1, 1);
  EXPECT_TRUE(rectIs(list.get(0), 40, 40, 440, 720));
  EXPECT_TRUE(rectIs(list.get(1), 520, 40, 440, 720));
  list.setOffsetX(10);
  list.setOffsetY(20);
  EXPECT_TRUE(rectIs(list.get(1), 530, 60, 440, 720));
  EXPECT_TRUE(rectIs(list.get(3), 0, 0, 0, 0));
  EXPECT_TRUE(rectIs(list.get(-1), 0, 0, 0, 0));
  EXPECT_EQ(list.getItem(2), nullptr);
  // A tiny cell never collapses below one pixel.
  list.clear(true);
  list.setSpacingStep(10);
  add(0.5f, 0.5f, 0.51f, 0.51f);
  EXPECT_EQ(std::pair(list.get(0).x2, list.get(0).y2), std::pair(1.0f, 1.0f));
}

// Steps are clamped to 0..10; the spacing of a step (at most 0.4% of the
// width each, never more) converts back to the step.
TEST_F(DrawRectList, StepsClampAndRoundTripThroughPixels) {
  list.setSize(1000, 1000);
  add(0.5f, 0, 1, 1);
  float last = 500;
  for (int step = -1; step <= 12; ++step) {
    list.setSpacingStep(step);
    const int clamped = std::clamp(step, 0, 10);
    EXPECT_EQ(list.getSpacingStep(), clamped);
    const float m = list.get(0).x1 - 500;
    EXPECT_TRUE(m <= 4 * clamped && m >= 4 * clamped - 1 && m + 500 >= last) << step << ": " << m;
    last = m + 500;
    EXPECT_EQ(list.getSpacingStep(4 * clamped), clamped);
    list.setRoundStep(step);
    EXPECT_EQ(list.getRoundStep(), clamped);
    EXPECT_NEAR(list.getRoundness(), 20 * clamped, 1) << step;
  }
  EXPECT_EQ(list.getSpacingStep(100), 10);
  EXPECT_EQ(list.getSpacingStep(-30), 0);
  CLyMultiGridDrawRectList empty;  // no width yet: no division by zero
  EXPECT_EQ(empty.getSpacingStep(50), 0);
}

TEST_F(DrawRectList, IndexAtCellEdges) {
  list.setSize(1000, 800);
  list.setOffsetX(100);
  list.setOffsetY(50);
  add(0, 0, 0.5f, 1);
  add(0.5f, 0, 1, 1);
  // Top-left corner in, the divider is the right cell's left edge, the right
  // and bottom edges of the collage are outside.
  const int points[][3] = {{100, 50, 0},    {599, 400, 0},  {600, 400, 1}, {1099, 849, 1},
                           {1100, 400, -1}, {400, 850, -1}, {99, 400, -1}};
  for (const auto& p : points) EXPECT_EQ(list.getIndex(p[0], p[1]), p[2]) << p[0] << "," << p[1];
  add(0.4f, 0, 0.6f, 1);  // later cells win where cells overlap
  EXPECT_EQ(list.getIndex(550, 400), 2);
}

TEST_F(DrawRectList, AtMostSixItemsAndCopiesAreDeep) {
  for (int i = 0; i < 6; ++i) add(0, 0, 1, 1);
  CLyFloatRectangle extra(0, 0, 1, 1);
  EXPECT_FALSE(list.addItem(&extra));
  EXPECT_FALSE(list.addItem(nullptr));
  EXPECT_EQ(list.getCount(), 6);
  CLyMultiGridDrawRectList other;
  list.copyItems(&other);
  list.copyItems(nullptr);
  EXPECT_EQ(other.getCount(), 6);
  other.getItem(0)->x2 = 0.5f;
  EXPECT_FLOAT_EQ(x2(0), 1.0f);
  other.clear(true);
}

// A divider drag moves both sides; a step that would squeeze a cell below
// the limit lets the layout's rule snap it to 0.14, or without a rule holds it.
TEST_F(DrawRectList, DragMovesTheDividerAndStopsAtTheLimit) {
  pictavo::test::fillList(list, 2, 0);
  drag(2, 0, 0, 0, -100, 0);  // 0.1 to the left
  EXPECT_NEAR(x2(0), 0.4f, 1e-6);
  EXPECT_NEAR(list.getItem(1)->x1, 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(list.getItem(1)->x2, 1.0f);
  drag(2, 0, 0, 0, -200, 0);
  EXPECT_NEAR(x2(0), 0.2f, 1e-6);
  drag(2, 0, 0, 0, -100, 0);
  EXPECT_FLOAT_EQ(x2(0), 0.14f);
  EXPECT_FLOAT_EQ(list.getItem(1)->x1, 0.14f);
  drag(2, 0, 0, 0, -50, 0);  // at the limit: nothing moves
  EXPECT_FLOAT_EQ(x2(0), 0.14f);
  drag(2, 0, 0, 0, 900, 0);  // the other way, from the right border
  EXPECT_FLOAT_EQ(x2(0), 0.86f);
  EXPECT_FLOAT_EQ(list.getItem(1)->x1, 0.86f);
  drag(2, 0, 0, 5, 10, 0);  // no such handler
  EXPECT_FLOAT_EQ(x2(0), 0.86f);
  pictavo::test::fillList(list, 2, 0);
  list.setStyleIndex(9);  // no rule for this index
  drag(2, 0, 0, 0, -300, 0);
  EXPECT_NEAR(x2(0), 0.2f, 1e-6);
  drag(2, 0, 0, 0, -100, 0);
  EXPECT_NEAR(x2(0), 0.2f, 1e-6);  // held, not 0.1
}

TEST_F(DrawRectList, CornerHandlerMovesBothAxesAndHoldsOnlyTheLimitedOne) {
  // Five photos, layout 1: the centre cell's first handler is its bottom-right corner.
  pictavo::test::fillList(list, 5, 1, 900, 900);
  drag(5, 1, 4, 0, 60, 90);
  EXPECT_NEAR(x2(4), 2.0f / 3 + 60.0f / 900, 1e-5);
  EXPECT_NEAR(list.getItem(4)->y2, 2.0f / 3 + 0.1f, 1e-5);
  EXPECT_FLOAT_EQ(list.getItem(1)->x1, x2(4));
  EXPECT_FLOAT_EQ(list.getItem(3)->y1, list.getItem(4)->y2);
  // Far right: the right cell stops at 0.14, the vertical part still applies.
  drag(5, 1, 4, 0, 500, -30);
  EXPECT_FLOAT_EQ(x2(4), 0.86f);
  EXPECT_NEAR(list.getItem(4)->y2, 2.0f / 3 + 0.1f - 30.0f / 900, 1e-5);
}

}  // namespace
