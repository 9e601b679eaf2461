// Bilinear resize and the two strength blends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "image-editor/IE_Engine.h"
#include "tests/imageeditor/EffectTestImages.h"

using effects_test::makeImage;

namespace {

// Every colour byte of `out` lies between `from` and `to`, nearer `to` by
// about `weight` (0..1) of the way; the fourth byte is `alpha`'s.
void expectBlend(const std::vector<uint8_t>& out, const std::vector<uint8_t>& from,
                 const std::vector<uint8_t>& to, double weight, const std::vector<uint8_t>& alpha) {
  // Alpha bytes (index % 4 == 3) must match exactly; colour bytes may miss the linear mix by up to
  // 2.5 levels for rounding.
  for (size_t i = 0; i < out.size(); ++i) {
    if (i % 4 == 3) {
      ASSERT_EQ(out[i], alpha[i]) << i;
      continue;
    }
    // For example from 100, to 200 and weight 0.39, want is 139.
    const double want = from[i] + (to[i] - from[i]) * weight;
    ASSERT_NEAR(out[i], want, 2.5) << "weight " << weight << " @" << i;
  }
}

}  // namespace

TEST(Blending, AlphaAndPercentMixTowardsTheSourceAndLeaveTheFourthByte) {
  const auto src = makeImage(5, 5, 3), original = makeImage(5, 5, 4);
  // alpha is a percentage: 0 must leave dst as it was, 100 must copy src's colours, 39 and 57
  // check mixes in between.
  for (float alpha : {0.0f, 39.0f, 57.0f, 100.0f}) {
    auto dst = original, in = src;
    IeImageInfo s{5, 5, 8, in.data()}, d{5, 5, 8, dst.data()};
    // Both records use format 8; the result is written into dst and its alpha bytes must stay
    // those of original.
    ASSERT_EQ(IEL_Alpha_blending(&s, &d, alpha), IE_ERROR_NONE);
    expectBlend(dst, original, src, alpha / 100.0, original);
    // The source buffer must only be read.
    EXPECT_EQ(in, src);
  }
  // Sizes with and without pixels left over past the four-pixel steps.
  for (const auto& [w, h] : {std::pair<int, int>{6, 4}, {7, 5}, {1, 3}}) {
    auto first = makeImage(w, h, 1), second = makeImage(w, h, 2);
    std::vector<uint8_t> out(first.size(), 0xAB), over(first.size(), 0xAB), full(first.size(), 0xAB);
    // out becomes second moved 60% of the way towards first; its alpha bytes must keep the 0xAB
    // they were filled with.
    IEL_Percent_blending(first.data(), second.data(), out.data(), w, h, 60);
    expectBlend(out, second, first, 0.6, std::vector<uint8_t>(out.size(), 0xAB));
    IEL_Percent_blending(first.data(), second.data(), over.data(), w, h, 250);  // clamped to 100
    IEL_Percent_blending(first.data(), second.data(), full.data(), w, h, 100);
    EXPECT_EQ(over, full);
    auto onSecond = second;
    IEL_Percent_blending(first.data(), onSecond.data(), onSecond.data(), w, h, 60);  // in place, either input
    IEL_Percent_blending(first.data(), second.data(), first.data(), w, h, 60);
    // first now holds the in-place result over the first input; only byte 0 of each pixel is
    // compared with out.
    for (size_t i = 0; i < out.size(); i += 4) ASSERT_EQ(first[i], out[i]);
    for (size_t i = 0; i < out.size(); i += 4) ASSERT_EQ(onSecond[i], out[i]);
  }
}

TEST(Blending, InvalidInputGivesCodesAndLeavesTheDestination) {
  auto src = makeImage(3, 3), dst = makeImage(3, 3, 5);
  const auto before = dst;
  IeImageInfo s{3, 3, 9, src.data()}, d{3, 3, 9, dst.data()};
  // Values below 0, above 100 and NaN are all refused as invalid parameters.
  for (float alpha : {-0.5f, 100.5f, std::nanf("")})
    EXPECT_EQ(IEL_Alpha_blending(&s, &d, alpha), IE_ERROR_INVALID_PARAMETER);
  // Three bad records: a null buffer, a zero width and the unknown format 12.
  IeImageInfo noBuf{3, 3, 9, nullptr}, empty{0, 3, 9, src.data()}, badFormat{3, 3, 12, src.data()};
  EXPECT_EQ(IEL_Alpha_blending(nullptr, &d, 50), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_Alpha_blending(&noBuf, &d, 50), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_Alpha_blending(&s, &noBuf, 50), IE_ERROR_INVALID_PARAMETER);
  // Size and format faults give their own codes, not the parameter code.
  EXPECT_EQ(IEL_Alpha_blending(&empty, &d, 50), IE_ERROR_INVALID_SIZE);
  EXPECT_EQ(IEL_Alpha_blending(&badFormat, &d, 50), IE_ERROR_INVALID_FORMAT);
  // Percent blending returns nothing, so these calls with a null input or zero width are checked
  // only by dst staying as it was.
  IEL_Percent_blending(nullptr, src.data(), dst.data(), 3, 3, 50);
  IEL_Percent_blending(src.data(), src.data(), dst.data(), 0, 3, 50);
  EXPECT_EQ(dst, before);
}

// A constant colour survives any scale; a ramp stays a ramp within its
// range, starting where the source starts; bad records are refused.
TEST(Resize, ColoursAndRampsSurviveAnyScaleAndBadRecordsAreRefused) {
  // Cases cover single-pixel sources, one-row and one-column sources, shrinking, enlarging by
  // about 21 times and equal sizes.
  for (auto [sw, sh, dw, dh] :
       {std::array{1, 1, 9, 7}, {1, 5, 4, 4}, {5, 1, 3, 8}, {40, 30, 7, 5}, {3, 3, 64, 48}, {6, 6, 6, 6}}) {
    std::vector<uint8_t> flat((size_t)sw * sh * 4), ramp(flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
      // The flat colour is 12, 34, 56, 78 in channels 0 to 3.
      flat[i] = (uint8_t)(12 + 22 * (i % 4));
      // Column x maps to x*200/(sw-1) plus the channel index, running from k at column 0 to 200+k
      // at the last; max(1, ...) keeps a one-column source from dividing by zero and makes it
      // constant at k.
      ramp[i] = (uint8_t)(i / 4 % sw * 200 / std::max(1, sw - 1) + i % 4);
    }
    std::vector<uint8_t> out((size_t)dw * dh * 4, 0), rampOut(out.size(), 0);
    IeImageInfo s{sw, sh, 9, flat.data()}, d{dw, dh, 9, out.data()};
    IeImageInfo rs{sw, sh, 9, ramp.data()}, rd{dw, dh, 9, rampOut.data()};
    ASSERT_EQ(IEL_resize_image(&s, &d), IE_ERROR_NONE);
    ASSERT_EQ(IEL_resize_image(&rs, &rd), IE_ERROR_NONE);
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], 12 + 22 * (i % 4)) << sw << "x" << sh << " -> " << dw;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        for (int k = 0; k < 4; ++k) {
          const uint8_t v = rampOut[((size_t)y * dw + x) * 4 + k];
          // Interpolated ramp values must stay within the source's range and never fall from left
          // to right.
          ASSERT_TRUE(v >= k && v <= 200 + k) << x << "," << y;
          if (x > 0) {
            ASSERT_GE(v, rampOut[((size_t)y * dw + x - 1) * 4 + k]) << x << "," << y;
          }
        }
    // The top-left output pixel equals the top-left source pixel, so sampling starts at the source
    // origin.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rampOut[k], ramp[k]);
  }
  // out is preset to 2 so the final check shows that refused calls write nothing.
  std::vector<uint8_t> px(16, 1), out(16, 2);
  IeImageInfo s{2, 2, 9, px.data()}, d{2, 2, 9, out.data()}, zero{0, 2, 9, px.data()},
      dzero{2, 0, 9, out.data()};
  EXPECT_EQ(IEL_resize_image(nullptr, &d), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_resize_image(&s, nullptr), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IEL_resize_image(&zero, &d), IE_ERROR_INVALID_SIZE);
  EXPECT_EQ(IEL_resize_image(&s, &dzero), IE_ERROR_INVALID_SIZE);
  EXPECT_EQ(out, std::vector<uint8_t>(16, 2));
}
