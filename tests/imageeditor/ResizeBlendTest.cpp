// Bilinear resize and the two strength blends.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "image-editor/IE_Engine.h"
#include "tests/imageeditor/EffectTestImages.h"
#include "tests/support/TestSupport.h"

using effects_test::makeImage;

// dst = (dst * (255 - a) + src * a) >> 8 with a = (uchar)(alpha / 100 * 255),
// every byte but the fourth, which stays; bad input changes nothing.
TEST(Blending, AlphaAndPercentFollowTheTruncatedWeight) {
  for (float alpha : {0.0f, 39.0f, 50.0f, 57.0f, 100.0f}) {
    auto src = makeImage(5, 5, 3), dst = makeImage(5, 5, 4);
    const auto before = dst;
    IeImageInfo s{5, 5, 8, src.data()}, d{5, 5, 8, dst.data()};
    ASSERT_EQ(IEL_Alpha_blending(&s, &d, alpha), IE_ERROR_NONE);
    const unsigned a = (unsigned char)(alpha / 100.0f * 255.0f);
    for (size_t i = 0; i < dst.size(); ++i)
      ASSERT_EQ(dst[i], i % 4 == 3 ? before[i] : (before[i] * (255 - a) + src[i] * a) >> 8)
          << alpha << " @" << i;
  }
  auto first = makeImage(6, 4, 1), second = makeImage(6, 4, 2);
  std::vector<uint8_t> out(first.size(), 0xAB), over(first.size(), 0xAB);
  IEL_Percent_blending(first.data(), second.data(), out.data(), 6, 4, 60);
  const unsigned a = (unsigned char)(60 / 100.0f * 255.0f);
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], i % 4 == 3 ? 0xAB : (second[i] * (255 - a) + first[i] * a) >> 8) << i;
  IEL_Percent_blending(first.data(), second.data(), first.data(), 6, 4, 60);  // in place
  for (size_t i = 0; i < out.size(); i += 4) ASSERT_EQ(first[i], out[i]);
  IEL_Percent_blending(second.data(), second.data(), over.data(), 6, 4, 250);  // clamped to 100
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(over[i], i % 4 == 3 ? 0xAB : (second[i] * 255) >> 8);
}

TEST(Blending, InvalidInputGivesCodesAndLeavesTheDestination) {
  pictavo::test::LogCapture log;
  auto src = makeImage(3, 3), dst = makeImage(3, 3, 5);
  const auto before = dst;
  IeImageInfo s{3, 3, 9, src.data()}, d{3, 3, 9, dst.data()};
  for (float alpha : {-0.5f, 100.5f, std::nanf("")})
    EXPECT_EQ(IEL_Alpha_blending(&s, &d, alpha), IE_ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(log.contains("IEL_Alpha_blending Invalid  alpha val:"));
  IeImageInfo noBuf{3, 3, 9, nullptr}, empty{0, 3, 9, src.data()}, badFormat{3, 3, 12, src.data()};
  EXPECT_EQ(IEL_Alpha_blending(nullptr, &d, 50), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_Alpha_blending(&noBuf, &d, 50), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_Alpha_blending(&empty, &d, 50), IE_ERROR_INVALID_SIZE);
  EXPECT_EQ(IEL_Alpha_blending(&badFormat, &d, 50), IE_ERROR_INVALID_FORMAT);
  IEL_Percent_blending(nullptr, src.data(), dst.data(), 3, 3, 50);
  IEL_Percent_blending(src.data(), src.data(), dst.data(), 0, 3, 50);
  EXPECT_EQ(dst, before);
}

// Same size: row y is sampled at y - 1/2 (row 0 stays), and so are columns.
TEST(Resize, SameSizeSamplesHalfAPixelBackInBothDirections) {
  const std::vector<int> rows = {0, 100, 50, 255, 3, 4};
  std::vector<uint8_t> src;
  for (int v : rows) src.insert(src.end(), 5 * 4, (uint8_t)v);
  std::vector<uint8_t> out(src.size(), 0);
  IeImageInfo s{5, 6, 9, src.data()}, d{5, 6, 9, out.data()};
  ASSERT_EQ(IEL_resize_image(&s, &d), IE_ERROR_NONE);
  for (int y = 0; y < 6; ++y) {
    const int expect = y == 0 ? rows[0] : (int)(rows[y - 1] + (rows[y] - rows[y - 1]) * 0.5f + 0.5f);
    for (int k = 0; k < 20; ++k) ASSERT_EQ(out[(size_t)y * 20 + k], expect) << "row " << y;
  }
  std::vector<uint8_t> line;  // pixel x has bytes (10x, 10x+1, 10x+2, 10x+3)
  for (int x = 0; x < 6; ++x)
    for (int k = 0; k < 4; ++k) line.push_back((uint8_t)(10 * x + k));
  std::vector<uint8_t> lineOut(line.size());
  IeImageInfo ls{6, 1, 9, line.data()}, ld{6, 1, 9, lineOut.data()};
  ASSERT_EQ(IEL_resize_image(&ls, &ld), IE_ERROR_NONE);
  for (int x = 0; x < 6; ++x)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lineOut[x * 4 + k], x == 0 ? k : (int)(10 * x - 5 + k + 0.5f)) << x;
}

TEST(Resize, ConstantColourSurvivesAnyScaleAndBadRecordsAreRefused) {
  for (auto [sw, sh, dw, dh] :
       {std::array{1, 1, 9, 7}, {1, 5, 4, 4}, {5, 1, 3, 8}, {40, 30, 7, 5}, {3, 3, 64, 48}}) {
    std::vector<uint8_t> src((size_t)sw * sh * 4);
    for (size_t i = 0; i < src.size(); ++i) src[i] = (uint8_t)(12 + 22 * (i % 4));
    std::vector<uint8_t> out((size_t)dw * dh * 4, 0);
    IeImageInfo s{sw, sh, 9, src.data()}, d{dw, dh, 9, out.data()};
    ASSERT_EQ(IEL_resize_image(&s, &d), IE_ERROR_NONE);
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], 12 + 22 * (i % 4)) << sw << "x" << sh << " -> " << dw;
  }
  std::vector<uint8_t> px(16, 1), out(16, 2);
  IeImageInfo s{2, 2, 9, px.data()}, d{2, 2, 9, out.data()}, zero{0, 2, 9, px.data()},
      dzero{2, 0, 9, out.data()};
  EXPECT_EQ(IEL_resize_image(nullptr, &d), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_resize_image(&s, nullptr), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_resize_image(&zero, &d), IE_ERROR_INVALID_SIZE);
  EXPECT_EQ(IEL_resize_image(&s, &dzero), IE_ERROR_INVALID_SIZE);
  EXPECT_EQ(out, std::vector<uint8_t>(16, 2));
}
