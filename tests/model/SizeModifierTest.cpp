// The rules that keep cells at least the limit wide and high when a drag
// would squeeze them: which layouts have one, and what the row and column
// rules do with the marked cells.
#include <gtest/gtest.h>

#include "model/size-modifier/CLySizeModifier.h"
#include "model/style/CLyGridHandlerInfo.h"
#include "model/style/CLyGridImageInfo.h"
#include "model/style/CLyGridImageLayoutInfo.h"
#include "tests/model/ModelTestHelp.h"

namespace {

struct Cells {
  explicit Cells(std::initializer_list<CLyFloatRectangle> rects) : values(rects), candidates(rects) {
    for (auto& r : values) pointers.push_back(&r);
  }
  // Runs the rule of `style` for handler `h` of cell `focus` (of `count` photos, `layout`).
  bool modifyX(int count, int layout, int style, int focus, int h, float var, int dragX, int marked,
               std::vector<int32_t> marks) {
    const CLyGridHandlerInfo* handler = pictavo::test::loadedCatalogue()
                                            .getGridImageLayout(count, layout)
                                            ->getImageInfo(focus)
                                            ->getHandlerInfo(h);
    CLyPoint drag(dragX, 0);
    CLySizeModifier modifier(style, focus, h, pointers, candidates, handler, &drag);
    return modifier.modifyX(var, 0.14f, marked, marks);
  }
  float l(int i) const { return values[i].x1; }
  float r(int i) const { return values[i].x2; }
  std::vector<CLyFloatRectangle> values, candidates;
  std::vector<CLyFloatRectangle*> pointers;
};

TEST(SizeModifier, EveryShippedLayoutHasARuleAndNoOtherIndexDoes) {
  CLyPoint drag(0, 0);
  auto hasRule = [&](int cells, int style) {
    std::vector<CLyFloatRectangle> candidates(cells, CLyFloatRectangle(0, 0, 1, 1));
    std::vector<CLyFloatRectangle*> live;
    for (auto& c : candidates) live.push_back(&c);
    CLySizeModifier modifier(style, 0, 0, live, candidates, nullptr, &drag);
    // Without a rule both operations decline.
    if (!modifier.getRule()) {
      EXPECT_FALSE(modifier.modifyX(-0.1f, 0.14f, 1, {1, 0}) || modifier.modifyY(-0.1f, 0.14f, 1, {1, 0}));
    }
    return modifier.getRule() != nullptr;
  };
  for (int n = 1; n <= 7; ++n) {
    const int layouts = pictavo::test::loadedCatalogue().getLayoutCount(n);
    for (int s = -1; s <= layouts; ++s) EXPECT_EQ(hasRule(n, s), s >= 0 && s < layouts) << n << " " << s;
  }
}

TEST(SizeModifier, TwoCellDividerSnapsToTheLimitOnlyForTheMarkedSide) {
  Cells cells{{0, 0, 0.2f, 1}, {0.2f, 0, 1, 1}};
  cells.candidates = {{0, 0, 0.1f, 1}, {0.1f, 0, 1, 1}};
  EXPECT_TRUE(cells.modifyX(2, 0, 0, 0, 0, -0.1f, -100, 1, {1, 0}));
  EXPECT_FLOAT_EQ(cells.r(0), 0.14f);
  EXPECT_FLOAT_EQ(cells.l(1), 0.14f);
  EXPECT_TRUE(
      cells.modifyX(2, 0, 0, 0, 0, -0.1f, -100, 1, {1, 0}));  // at the limit already: handled, unchanged
  EXPECT_FLOAT_EQ(cells.r(0), 0.14f);
  EXPECT_FALSE(
      cells.modifyX(2, 0, 0, 0, 0, -0.1f, -100, 1, {0, 1}));  // the squeezed side not marked: declined
}

TEST(SizeModifier, RowLeadingDividerPacksTheMarkedCells) {
  // Four cells in a row, focus 3, its left handler dragged 0.1 to the left
  // with cells 0 and 1 marked: they pack at the limit, cell 2 takes the rest.
  Cells cells{{0, 0, 0.2f, 1}, {0.2f, 0, 0.4f, 1}, {0.4f, 0, 0.7f, 1}, {0.7f, 0, 1, 1}};
  CLyFloatRectangle v;
  pictavo::test::loadedCatalogue()
      .getGridImageLayout(4, 2)
      ->getImageInfo(3)
      ->getHandlerInfo(0)
      ->getImageVariation(2, -0.1f, 0, &v);
  EXPECT_TRUE(cells.modifyX(4, 2, 2, 3, 0, -0.1f, -100, 2, {1, 1, 0, 0}));
  EXPECT_EQ((std::vector<float>{cells.l(0), cells.r(0), cells.l(1), cells.r(1), cells.l(2)}),
            (std::vector<float>{0.0f, 0.14f, 0.14f, 0.28f, 0.28f}));
  EXPECT_NEAR(cells.r(2), 0.7f + 3 * v.x2, 1e-6);
  EXPECT_FLOAT_EQ(cells.l(3), cells.r(2));
  // A long drag stops cell 2's right edge at 0.42, the limit after two packed cells.
  Cells again{{0, 0, 0.2f, 1}, {0.2f, 0, 0.4f, 1}, {0.4f, 0, 0.7f, 1}, {0.7f, 0, 1, 1}};
  EXPECT_TRUE(again.modifyX(4, 2, 2, 3, 0, -0.6f, -100, 2, {1, 1, 0, 0}));
  EXPECT_FLOAT_EQ(again.r(2), 0.42f);
  EXPECT_FLOAT_EQ(again.l(3), 0.42f);
  // A focus past the rule's table declines.
  Cells past{{0, 0, 1, 0.5f}, {0, 0.5f, 0.2f, 1}, {0.2f, 0.5f, 0.6f, 1}, {0.6f, 0.5f, 1, 1}};
  const CLyGridHandlerInfo* handler =
      pictavo::test::loadedCatalogue().getGridImageLayout(4, 1)->getImageInfo(2)->getHandlerInfo(0);
  CLyPoint drag(-100, 0);
  CLySizeModifier modifier(1, 9, 0, past.pointers, past.candidates, handler, &drag);
  EXPECT_FALSE(modifier.modifyX(-0.1f, 0.14f, 1, {0, 1, 0, 0}));
  EXPECT_FALSE(modifier.modifyY(-0.1f, 0.14f, 1, {0, 1, 0, 0}));
}

TEST(SizeModifier, RowTrailingDividerPacksFromTheBorderAndKeepsBoostedCellsAtTheLimit) {
  Cells cells{{0, 0, 0.4f, 1}, {0.4f, 0, 0.6f, 1}, {0.6f, 0, 0.8f, 1}, {0.8f, 0, 1, 1}};
  EXPECT_TRUE(cells.modifyX(4, 2, 2, 0, 0, 0.5f, 500, 3, {0, 1, 1, 1}));
  EXPECT_EQ((std::vector<float>{cells.l(3), cells.r(3), cells.r(2), cells.l(2)}),
            (std::vector<float>{0.86f, 1.0f, 0.86f, 0.72f}));
  EXPECT_FLOAT_EQ(cells.l(1), 1.0f - 3 * 0.14f);
  EXPECT_FLOAT_EQ(cells.r(0), cells.l(1));
  EXPECT_TRUE(cells.modifyX(4, 2, 2, 0, 0, 0.2f, 500, 3, {0, 1, 1, 1}));  // packed already: unchanged
  EXPECT_FLOAT_EQ(cells.r(0), 1.0f - 3 * 0.14f);
  // Five in a row, focus 1, its right handler dragged 0.06: cell 3 is marked,
  // so cells 2 and 4 take 3 / 2 of their share. Capping cell 2 only against
  // the border would leave it 0.135 wide; it stops at 0.14 instead.
  Cells five{
      {0, 0, 0.14f, 1}, {0.14f, 0, 0.29f, 1}, {0.29f, 0, 0.455f, 1}, {0.455f, 0, 0.6f, 1}, {0.6f, 0, 1, 1}};
  EXPECT_TRUE(five.modifyX(5, 3, 3, 1, 1, 0.06f, 60, 1, {0, 0, 0, 1, 0}));
  EXPECT_NEAR(five.l(4), 0.63f, 1e-6);
  EXPECT_NEAR(five.l(3), 0.49f, 1e-6);
  EXPECT_NEAR(five.r(2) - five.l(2), 0.14f, 1e-6);
  EXPECT_FLOAT_EQ(five.r(1), five.l(2));
  EXPECT_FLOAT_EQ(five.r(0), 0.14f);
}

TEST(SizeModifier, ColumnRuleIsTheRowRuleOnTheVerticalAxis) {
  CLyMultiGridDrawRectList list;
  pictavo::test::fillList(list, 3, 5, 800, 1000);
  const CLyGridImageInfo* middle = pictavo::test::loadedCatalogue().getGridImageLayout(3, 5)->getImageInfo(1);
  list.updateItem(1, middle, 1, CLyPoint(0, 900));  // bottom divider far down
  EXPECT_FLOAT_EQ(list.getItem(2)->y1, 0.86f);
  EXPECT_FLOAT_EQ(list.getItem(1)->y2, 0.86f);
  list.updateItem(1, middle, 0, CLyPoint(0, -900));  // top divider far up
  EXPECT_FLOAT_EQ(list.getItem(0)->y2, 0.14f);
  EXPECT_FLOAT_EQ(list.getItem(1)->y1, 0.14f);
  list.updateItem(1, middle, 0, CLyPoint(300, 0));  // horizontal drags do nothing here
  EXPECT_EQ(std::pair(list.getItem(1)->x1, list.getItem(1)->x2), std::pair(0.0f, 1.0f));
  list.clear(true);
}

}  // namespace
