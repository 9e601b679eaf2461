#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "common/CLyArcPoint.h"
#include "common/CLyFloatPoint.h"
#include "common/CLyFloatRectangle.h"
#include "common/CLyPoint.h"
#include "common/CLyRectangle.h"

TEST(Geometry, DefaultsAreEmptyAndCopiesKeepValues) {
  EXPECT_EQ(CLyRectangle(), CLyRectangle(0, 0, -1, -1));
  EXPECT_NE(CLyRectangle(1, 2, 3, 4), CLyRectangle(1, 2, 3, 5));
  CLyPoint p(3, 4), q;
  q = p;
  q = q;  // self assignment keeps the value
  EXPECT_EQ(q, CLyPoint(3, 4));
  CLyArcPoint a(1, 2, 7), b(0, 0, 0);
  b = a;
  EXPECT_EQ(b.type, 7);
}

// Left and top edges are inside, right and bottom ones outside; an empty
// rectangle contains nothing, and far edges do not overflow.
TEST(Geometry, RectanglesContainTheirLeftAndTopEdgesOnly) {
  const CLyRectangle r(10, 10, 5, 5);
  const CLyFloatRectangle cell(0, 0, 0.5f, 1);
  const struct {
    float x, y;
    bool in;
  } points[] = {{10, 10, true}, {14.9f, 14.9f, true}, {15, 12, false}, {12, 15, false}, {9.99f, 12, false}};
  for (const auto& p : points) EXPECT_EQ(r.contains(p.x, p.y), p.in) << p.x << "," << p.y;
  EXPECT_FALSE(CLyRectangle().contains(0, 0));
  EXPECT_FALSE(CLyRectangle(0, 0, 0, 10).contains(0, 0));
  EXPECT_TRUE(CLyRectangle(INT_MAX - 1000, 0, 2000, 10).contains(static_cast<float>(INT_MAX - 512), 5));
  EXPECT_TRUE(cell.contains(0, 0) && cell.contains(0.49f, 0.99f));
  EXPECT_FALSE(cell.contains(0.5f, 0.2f));
  EXPECT_FALSE(CLyFloatRectangle().contains(0, 0));
  EXPECT_FALSE(CLyFloatRectangle(-1, -1, 0, 1).contains(-0.5f, 0.5f));
}

// Equal points hash alike whatever their arc type; nearby points spread.
TEST(Geometry, HashesFollowEqualityAndSpread) {
  std::set<int32_t> hashes;
  for (int x = -50; x < 50; ++x)
    for (int y = -50; y < 50; ++y) {
      EXPECT_EQ(CLyPoint(x, y).hashCode(), CLyPoint(x, y).hashCode());
      EXPECT_EQ(CLyArcPoint(x, y, 1).hashCode(), CLyArcPoint(x, y, 9).hashCode());
      EXPECT_EQ(CLyArcPoint(x, y, 1).hashCode(), CLyPoint(x, y).hashCode());
      hashes.insert(CLyPoint(x, y).hashCode());
    }
  EXPECT_GT(hashes.size(), 1500u);
  // High bits fold into the low ones.
  EXPECT_NE(CLyPoint(5, 100000).hashCode() & 0xFFFF, CLyPoint(5, 100000 + 65536).hashCode() & 0xFFFF);
}
