// What the looks do to a photo: each one measured for the property its name
// promises, on format-9 (B, G, R, A) images.
#include <gtest/gtest.h>

#include <cmath>

#include "image-editor/IE_Engine.h"
#include "tests/imageeditor/EffectTestImages.h"

using effects_test::apply;
using effects_test::makeImage;

namespace {

// The effect numbers of the looks.
constexpr int kVintage = 0, kOldPhoto = 1, kGreyscale = 3, kFaded = 5, kCartoon = 7, kSharpen = 8,
              kSoftGlow = 9, kBlur = 14, kRetro = 15, kSunshine = 16, kNostalgia = 17, kStardust = 22,
              kLightFlare = 23, kCalm = 30, kDawn = 31, kDeep = 32, kEvergreen = 33, kFilm = 34, kPastel = 35;

// Summary of one image: mean of each colour channel, standard deviation of luma, mean saturation
// taken as the per-pixel gap between the largest and smallest colour byte, and detail as the mean
// absolute luma step between horizontal neighbours.
struct Stats {
  double meanR = 0, meanG = 0, meanB = 0, lumaSd = 0, sat = 0, detail = 0;
};

// Reads the pixel as B, G, R at offsets 0, 1, 2 and weights red, green and blue with the Rec. 709
// luma coefficients, so white gives 255 and the near-white (240, 230, 230) used for the cartoon
// disc gives about 232.
double luma(const uint8_t* p) {
  return 0.2126 * p[2] + 0.7152 * p[1] + 0.0722 * p[0];
}

constexpr int kW = 120, kH = 90;

// Each sum is divided by n as it is added, so the totals come out as means; w and h default to the
// fixture size, and px must hold w*h four-byte pixels.
Stats stats(const std::vector<uint8_t>& px, int w = kW, int h = kH) {
  Stats s;
  double sum = 0, sum2 = 0;
  const double n = (double)w * h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &px[((size_t)y * w + x) * 4];
      s.meanB += p[0] / n;
      s.meanG += p[1] / n;
      s.meanR += p[2] / n;
      const double l = luma(p);
      sum += l;
      sum2 += l * l;
      s.sat += (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]})) / n;
      // Column 0 has no left neighbour and is skipped, so detail sums w-1 steps per row but still
      // divides by w*h.
      if (x > 0) s.detail += std::fabs(l - luma(p - 4)) / n;
    }
  // Variance as mean of squares minus squared mean, floored at zero because rounding can push it
  // slightly negative on a flat image.
  s.lumaSd = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
  return s;
}

// Light added over the whole frame, summed over the colour bytes.
double added(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (i % 4 != 3) sum += b[i] - a[i];
  return sum;
}

}  // namespace

// Members initialise in declaration order, so src must stay above before: before holds the stats
// of the untouched 120 x 90 source, built by makeImage with argument 5.
class Looks : public ::testing::Test {
 protected:
  std::vector<uint8_t> src = makeImage(kW, kH, 5);
  Stats before = stats(src);
  // look runs one effect on a copy of src in format 9 through the shared apply helper; after
  // returns the stats of that result.
  std::vector<uint8_t> look(int effect) { return apply(src, kW, kH, 9, effect); }
  Stats after(int effect) { return stats(look(effect)); }
};

TEST_F(Looks, GreyscaleAndOldPhotoAreMonochromeAndGrainIsSeeded) {
  const auto grey = look(kGreyscale), sepia = look(kOldPhoto);
  // The + 2 in the sepia check lets neighbouring channels differ by up to two levels the wrong
  // way, covering rounding where they are nearly equal.
  for (size_t i = 0; i < grey.size(); i += 4) {
    ASSERT_TRUE(grey[i] == grey[i + 1] && grey[i + 1] == grey[i + 2]) << i;
    // Sepia: red over green over blue.
    ASSERT_TRUE(sepia[i + 2] + 2 >= sepia[i + 1] && sepia[i + 1] + 2 >= sepia[i]) << i;
  }
  // Greyscale must keep contrast: luma spread within 3 levels of the source's.
  EXPECT_NEAR(stats(grey).lumaSd, before.lumaSd, 3.0);
  // Running the same grainy look twice must give identical bytes, so its noise has to repeat from
  // run to run.
  for (int e : {kFilm, kOldPhoto}) EXPECT_EQ(look(e), look(e));
  // Film grain: a flat grey frame gets texture.
  std::vector<uint8_t> flat((size_t)kW * kH * 4, 128);
  // A flat 128 frame has detail 0, so detail above 1.0 can only come from the grain.
  EXPECT_GT(stats(apply(flat, kW, kH, 9, kFilm)).detail, 1.0);
}

TEST_F(Looks, ToneLooksMoveSaturationContrastAndWarmthTheirWay) {
  // Thresholds are relative to the source: pastel must lose over 15% of saturation and faded over
  // 25%, deep gain over 10%, each with contrast moving the same way.
  const Stats pastel = after(kPastel), deep = after(kDeep), faded = after(kFaded), calm = after(kCalm);
  EXPECT_TRUE(pastel.sat < before.sat * 0.85 && pastel.lumaSd < before.lumaSd);
  EXPECT_TRUE(deep.sat > before.sat * 1.1 && deep.lumaSd > before.lumaSd);
  EXPECT_TRUE(faded.sat < before.sat * 0.75 && faded.lumaSd < before.lumaSd);
  EXPECT_LT(calm.sat, before.sat);
  EXPECT_GT(calm.meanB - calm.meanR, before.meanB - before.meanR);  // cooler
  for (int warm : {kDawn, kVintage, kNostalgia, kSunshine, kRetro}) {
    const Stats s = after(warm);
    // Each warm look must widen the gap of mean red over mean blue.
    EXPECT_GT(s.meanR - s.meanB, before.meanR - before.meanB) << warm;
  }
  EXPECT_GT(after(kSunshine).meanG + after(kSunshine).meanR, before.meanG + before.meanR);  // brighter
  // Evergreen: green (left half) more vivid, red (right half) muted.
  std::vector<uint8_t> px((size_t)kW * kH * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    // The pixel index modulo the width is the column; the left 60 columns are greenish (G 150 over
    // R 80), the rest reddish (R 170 over G 70).
    const bool green = i / 4 % kW < kW / 2;
    px[i] = 60, px[i + 1] = green ? 150 : 70, px[i + 2] = green ? 80 : 170, px[i + 3] = 255;
  }
  const auto out = apply(px, kW, kH, 9, kEvergreen);
  auto spread = [](const uint8_t* p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); };
  // Column 0 lies in the green half and column kW-1 in the red half.
  EXPECT_GT(spread(&out[0]), spread(&px[0]));
  EXPECT_LT(spread(&out[(kW - 1) * 4]), spread(&px[(kW - 1) * 4]));
}

TEST_F(Looks, BlurSoftensSharpenCrispensAndAFlatImageStaysFlat) {
  // Blur must at least halve neighbour detail and sharpen raise it by over 10%.
  EXPECT_LT(after(kBlur).detail, before.detail * 0.5);
  EXPECT_GT(after(kSharpen).detail, before.detail * 1.1);
  EXPECT_LT(after(kSoftGlow).detail, before.detail);
  EXPECT_GT(after(kSoftGlow).meanG, before.meanG);  // glow brightens
  std::vector<uint8_t> flat((size_t)kW * kH * 4);
  for (size_t i = 0; i < flat.size(); i += 4)
    flat[i] = 30, flat[i + 1] = 140, flat[i + 2] = 220, flat[i + 3] = 255;
  // On a uniform colour both kernels must return the input byte for byte, so edge handling and
  // rounding must not drift a flat area.
  for (int e : {kBlur, kSharpen}) EXPECT_EQ(apply(flat, kW, kH, 9, e), flat) << e;
}

TEST_F(Looks, LightLooksOnlyAddLightWhereTheirPatternSays) {
  for (int e : {kStardust, kLightFlare}) {
    const auto out = look(e);
    // Every colour byte must be at least its source byte; alpha bytes are exempt.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(i % 4 == 3 || out[i] >= src[i]) << e << " @" << i;
  }
  // The flare comes from the upper-left corner.
  const auto flare = look(kLightFlare);
  auto gain = [&](int x, int y) {
    const size_t i = ((size_t)y * kW + x) * 4;
    return luma(&flare[i]) - luma(&src[i]);
  };
  // The gain at (12, 9) must beat the gain at (118, 88) by more than 20 luma levels.
  EXPECT_GT(gain(kW / 10, kH / 10), gain(kW - 2, kH - 2) + 20);
  // Stardust prefers bright areas and scales with the image: twice the size,
  // about four times the light.
  const int w = 600, h = 400;
  // big has 16 bytes per source pixel count, so it is 1200 x 800 pixels of the same 170 grey as
  // bright.
  std::vector<uint8_t> dark((size_t)w * h * 4, 40), bright((size_t)w * h * 4, 170),
      big((size_t)w * h * 16, 170);
  const double onBright = added(bright, apply(bright, w, h, 9, kStardust));
  // On 170 grey stardust must add more than three times the light it adds on 40 grey.
  EXPECT_GT(onBright, 3 * added(dark, apply(dark, w, h, 9, kStardust)));
  const double ratio = added(big, apply(big, w * 2, h * 2, 9, kStardust)) / onBright;
  // Doubling each side quadruples the area, so the ratio should be near 4; the window 2.5 to 6
  // allows for the pattern's randomness.
  EXPECT_TRUE(ratio > 2.5 && ratio < 6.0) << ratio;
}

TEST_F(Looks, CartoonFlattensColoursAndDrawsDarkOutlines) {
  // A disc on a gradient: its rim must get a dark outline.
  std::vector<uint8_t> px = makeImage(kW, kH, 9);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (std::hypot(x - kW / 2.0, y - kH / 2.0) < 25) {
        uint8_t* p = &px[((size_t)y * kW + x) * 4];
        p[0] = 230, p[1] = 230, p[2] = 240;
      }
  const auto out = apply(px, kW, kH, 9, kCartoon);
  EXPECT_LT(stats(out).detail, 0.6 * stats(px).detail);  // noise smoothed away inside the regions
  double rimMin = 255;
  // Samples the rim every 10 degrees, 36 points at radius 25 rounded to the nearest pixel, keeping
  // the darkest luma.
  for (int a = 0; a < 360; a += 10) {
    const int x = (int)std::lround(kW / 2.0 + 25 * std::cos(a * M_PI / 180));
    const int y = (int)std::lround(kH / 2.0 + 25 * std::sin(a * M_PI / 180));
    rimMin = std::min(rimMin, luma(&out[((size_t)y * kW + x) * 4]));
  }
  // At least one rim sample must fall below 90, far under the disc's luma of about 232.
  EXPECT_LT(rimMin, 90);
}
