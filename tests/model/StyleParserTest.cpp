/*
 * Checks that handler, cell and layout JSON parse into their info objects: positions, direction
 * letters as bit flags, and per-cell variation pairs that scale a drag into a shift and a size
 * change. Each malformed text must throw and leave its own message in the log, which LogCapture
 * collects case by case. Indexes outside a cell's handlers or a layout's images give null or leave
 * the output untouched, and a null output pointer is declined.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "common/CLyFloatRectangle.h"
#include "misc/JSONObject.h"
#include "model/style/CLyGridHandlerInfo.h"
#include "model/style/CLyGridImageInfo.h"
#include "model/style/CLyGridImageLayoutInfo.h"
#include "tests/support/TestSupport.h"

using pictavo::test::LogCapture;

namespace {

// A right-pointing handler at (1, 0.5) on cell 0 of two: cell 0 takes pair [0, 1], cell 1 takes
// [1, -1], and there is no vertical change.
const char* kHandler = R"({"x": 1, "y": 0.5, "base_image_id": 0, "direction": "R",
  "h_variation": [[0, 1], [1, -1]], "v_variation": [[0, 0], [0, 0]], "image_count": 2})";

// A handler at the origin on cell 0 with the given direction and horizontal pairs, one zero
// vertical pair and `imageCount` cells.
std::string handlerWith(const std::string& direction, const std::string& hv, int imageCount = 2) {
  return R"({"x": 0, "y": 0, "base_image_id": 0, "direction": ")" + direction + R"(", "h_variation": )" + hv +
         R"(, "v_variation": [[0, 0]], "image_count": )" + std::to_string(imageCount) + "}";
}

// The flags parsed from `text`; 0 means the letters were refused.
int directionOf(const std::string& text) {
  JSONObject object{handlerWith(text, "[[1, 1]]")};
  return CLyGridHandlerInfo(&object).getDirection();
}

// Each case must throw and log its text.
template <typename Info>
void expectThrows(const std::vector<std::pair<std::string, const char*>>& cases) {
  // A fresh capture per case, so each check sees only the log of its own text.
  for (const auto& [json, log] : cases) {
    LogCapture capture;
    JSONObject object{json};
    EXPECT_THROW(Info info(&object), std::exception) << json;
    EXPECT_TRUE(capture.contains(log)) << json;
  }
  EXPECT_THROW(Info(nullptr), std::exception);
}

}  // namespace

TEST(StyleParser, HandlerReadsPositionDirectionAndVariation) {
  JSONObject object{std::string(kHandler)};
  CLyGridHandlerInfo handler(&object);
  float x = 0, y = 0;
  int base = -1;
  // A null out-pointer, here y, makes it fail.
  ASSERT_TRUE(handler.getPostion(&x, &y, &base));
  EXPECT_EQ(std::tuple(x, y, base), std::tuple(1.0f, 0.5f, 0));
  EXPECT_FALSE(handler.getPostion(&x, nullptr, &base));
  CLyFloatRectangle v;
  // Cell 1's pair [1, -1] with a 0.1 drag gives a shift of 0.1 and a size change of -0.1.
  handler.getImageVariation(1, 0.1f, 0.3f, &v);
  EXPECT_FLOAT_EQ(v.x1, 0.1f);
  EXPECT_FLOAT_EQ(v.x2, -0.1f);
  EXPECT_FLOAT_EQ(v.y1, 0.0f);  // no D flag: -1 x 0
  CLyFloatRectangle untouched(9, 9, 9, 9);
  // Cells 2 and -1 lie outside image_count 2, so the rectangle keeps its 9s; the null output below
  // must simply be ignored.
  for (int image : {2, -1}) handler.getImageVariation(image, 0.1f, 0.1f, &untouched);
  EXPECT_FLOAT_EQ(untouched.x1, 9.0f);
  handler.getImageVariation(0, 0.1f, 0.1f, nullptr);
  // "L" negates the factors: a drag of 0.1 shifts left by -0.1 and shrinks by 0.1.
  JSONObject leftObject{handlerWith("L", "[[1, 1]]", 1)};
  CLyGridHandlerInfo(&leftObject).getImageVariation(0, 0.1f, 0.0f, &v);
  EXPECT_EQ(std::pair(v.x1, v.x2), std::pair(-0.1f, -0.1f));
  // Extra numbers in a pair are ignored; missing ones are 0.
  JSONObject loose{handlerWith("R", "[[0.5, 2, 99], [3]]")};
  // Cell 1's pair [3] reads as [3, 0], so a drag of 1 shifts by 3 without a size change; the 99 in
  // cell 0's pair is dropped.
  CLyGridHandlerInfo(&loose).getImageVariation(1, 1.0f, 0.0f, &v);
  EXPECT_EQ(std::pair(v.x1, v.x2), std::pair(3.0f, 0.0f));
}

// Each of R, L, U, D is a flag of its own; two letters of different axes
// combine in either order; opposite or lower-case letters are refused.
TEST(StyleParser, DirectionsCombineOnePerAxis) {
  // Each single letter must be a nonzero power of two not seen before. R and L (positions 0 and 1)
  // share the horizontal axis, and U and D share the vertical one.
  const std::string letters = "RLUD";
  int all = 0;
  for (char a : letters) {
    const int fa = directionOf(std::string(1, a));
    EXPECT_TRUE(fa != 0 && (fa & (fa - 1)) == 0 && (all & fa) == 0) << a;
    all |= fa;
    for (char b : letters) {
      if (a == b) continue;
      const bool sameAxis = (letters.find(a) < 2) == (letters.find(b) < 2);
      const std::string ab{a, b};
      EXPECT_EQ(directionOf(ab), sameAxis ? 0 : fa | directionOf(std::string(1, b))) << ab;
    }
  }
  EXPECT_EQ(directionOf("R"), 1);
  EXPECT_EQ(directionOf("ru"), 0);
  EXPECT_EQ(directionOf(""), 0);
}

TEST(StyleParser, MalformedHandlersCellsAndLayoutsThrowWithTheirLog) {
  // Missing arrays, a number where a pair belongs, seven pairs, seven cells and a factor outside
  // float range each throw.
  expectThrows<CLyGridHandlerInfo>({
      {R"({"v_variation": [], "image_count": 1})", "hVariation is null! pArray is nullptr!"},
      {R"({"h_variation": [], "image_count": 1})", "hVariation is null! pArray is nullptr!"},
      {R"({"h_variation": [1], "v_variation": [], "image_count": 1})", "pArray2 is nullptr!"},
      {R"({"h_variation": [[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]], "v_variation": [], "image_count": 1})",
       "h_variation has 7 entries"},
      {R"({"h_variation": [], "v_variation": [], "image_count": 7})", "image_count(7) is invalid!"},
      {R"({"h_variation": [[1e300, 0]], "v_variation": [], "image_count": 1})", "is not a usable number"},
  });
  expectThrows<CLyGridImageInfo>({
      {R"({"handlers": []})", "pArray is nullptr!"},
      {R"({"rect": [0, 0, 1, 1]})", "pArray is nullptr!"},
      {R"({"rect": [0, 0, 1, 1], "handlers": [3]})", "__obj is nullptr!"},
      {R"({"rect": [0, 0, 1, 1], "handlers": [{}]})", "hVariation is null! pArray is nullptr!"},
  });
  // Seven otherwise valid images, one past the six a layout may have.
  std::string seven = R"({"images": [)";
  for (int i = 0; i < 7; ++i)
    seven += std::string(i ? "," : "") + R"({"rect": [0, 0, 1, 1], "handlers": []})";
  expectThrows<CLyGridImageLayoutInfo>({
      {R"({})", "pArray is nullptr!"},
      {R"({"images": [1]})", "__obj is nullptr!"},
      {seven + "]}", "images count(7) is bigger than 6"},
      {R"({"images": [{"rect": [0,0,1,1], "handlers": [{"base_image_id": 3, "h_variation": [],
          "v_variation": [], "image_count": 1}]}]})",
       "base_image_id(3) is not a cell of 1 images"},
  });
}

TEST(StyleParser, CellsAndLayouts) {
  // A rect of two numbers reads as those two followed by zeros.
  JSONObject cellObject{R"({"rect": [0.25, 0.5], "min_width": 0.14, "min_height": 0.2, "handlers": [)" +
                        std::string(kHandler) + "]}"};
  CLyGridImageInfo cell(&cellObject);
  float rect[4] = {9, 9, 9, 9};
  ASSERT_TRUE(cell.getDrawRect(rect));
  EXPECT_EQ((std::vector<float>(rect, rect + 4)), (std::vector<float>{0.25f, 0.5f, 0, 0}));
  EXPECT_FLOAT_EQ(cell.getMinHeight(), 0.2f);
  EXPECT_EQ(cell.getHandlerCount(), 1);
  // Index 1 is past the single handler.
  EXPECT_EQ(cell.getHandlerInfo(1), nullptr);
  EXPECT_FALSE(cell.getDrawRect(nullptr));
  // An empty images list is accepted and yields no cells.
  JSONObject emptyLayout{std::string(R"({"images": []})")};
  CLyGridImageLayoutInfo layout(&emptyLayout);
  EXPECT_EQ(layout.getImageCount(), 0);
  EXPECT_EQ(layout.getImageInfo(0), nullptr);
  EXPECT_FALSE(layout.getDrawRects(nullptr));
}
