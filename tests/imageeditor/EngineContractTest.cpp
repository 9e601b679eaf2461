// The effects engine's contract: byte orders, return codes, the effect and
// filter-code tables, sizes, determinism and threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "image-editor/IE_Effects.h"
#include "image-editor/IE_Engine.h"
#include "platform/image-filter/image_filter.h"
#include "tests/imageeditor/EffectTestImages.h"
#include "tests/support/TestSupport.h"

using effects_test::apply;
using effects_test::makeImage;
using effects_test::reversed;

namespace {

std::vector<int> offeredEffects() {
  std::vector<int> out;
  for (int i = 0; i < IE_Engine_Effect_Count(); ++i) out.push_back(IE_Engine_Effect_Get(i)->effectNumber);
  return out;
}

}  // namespace

// The editor's nineteen looks: distinct effects, each running a filter code
// the library knows, each with an English label; numbers past the table run
// code 400, which leaves the photo as it is.
TEST(EffectTables, NineteenDistinctLooksWithSupportedCodesAndEnglishLabels) {
  const char* res = getenv("PICTAVO_RES_DIR");
  ASSERT_NE(res, nullptr);
  const std::string mo = pictavo::test::readFileBytes(std::string(res) + "/locale/en/LC_MESSAGES/pictavo.mo");
  ASSERT_FALSE(mo.empty()) << "compiled English catalogue missing";
  ASSERT_EQ(IE_Engine_Effect_Count(), 19);
  std::set<int> numbers, codes;
  for (int i = 0; i < 19; ++i) {
    const int n = IE_Engine_Effect_Get(i)->effectNumber;
    EXPECT_TRUE(numbers.insert(n).second) << n;
    EXPECT_TRUE(n >= 0 && n <= 36) << n;
    codes.insert(IE_Engine_Filter_Code(n));
    EXPECT_TRUE(image_filter_is_supported(IE_Engine_Filter_Code(n))) << n;
    EXPECT_NE(mo.find(std::string(IE_Engine_Effect_Get(i)->labelId) + '\0'), std::string::npos) << i;
  }
  EXPECT_EQ(codes.size(), 19u);
  // Anchors of the table: the first look, vintage and cartoon.
  EXPECT_EQ(IE_Engine_Effect_Get(0)->effectNumber, 35);
  EXPECT_EQ(IE_Engine_Filter_Code(0), 203);
  EXPECT_EQ(IE_Engine_Filter_Code(7), 201);
  for (int n : {-1, 37, 1000}) EXPECT_EQ(IE_Engine_Filter_Code(n), 400);
  EXPECT_EQ(IE_Engine_Effect_Get(-1), nullptr);
  EXPECT_EQ(IE_Engine_Effect_Get(19), nullptr);
  EXPECT_NE(mo.find(std::string("Faded colours") + '\0'), std::string::npos);
}

TEST(EngineContract, EffectNumbersAbove36RunCode400WhichLeavesThePhotoAsItIs) {
  const auto src = makeImage(31, 17);
  for (int format : {8, 9})
    for (int effect : {37, 38, 500}) {
      int rc = -1;
      EXPECT_EQ(apply(src, 31, 17, format, effect, &rc), src) << effect;
      EXPECT_EQ(rc, IE_ERROR_NONE);
    }
}

TEST(EngineContract, Format9SourceComesBackUnchangedAndResultIsFormat9) {
  const int w = 40, h = 30;
  const auto original = makeImage(w, h, 3);
  for (int effect : {3, 14, 22, 35}) {  // surface and buffer paths
    std::vector<uint8_t> in = original, out(original.size(), 0);
    IeImageInfo s{w, h, IE_FORMAT_ARGB8888, in.data()};
    IeImageInfo d{w, h, 0, out.data()};
    ASSERT_EQ(IE_Engine_Apply_Effect(&s, &d, effect), IE_ERROR_NONE);
    EXPECT_EQ(in, original) << effect;
    EXPECT_EQ(s.format, IE_FORMAT_ARGB8888);
    EXPECT_EQ(d.format, IE_FORMAT_ARGB8888);
    // The same look in the other byte order: format 9 is format 8 turned round.
    EXPECT_EQ(out, reversed(apply(reversed(original), w, h, 8, effect))) << effect;
  }
}

TEST(EngineContract, Format8ResultIsFormat8AndTheSourceIsNotWritten) {
  const auto original = reversed(makeImage(20, 20, 4));
  std::vector<uint8_t> in = original, out(original.size(), 0);
  IeImageInfo s{20, 20, IE_FORMAT_BGRA8888, in.data()};
  IeImageInfo d{20, 20, 9, out.data()};
  ASSERT_EQ(IE_Engine_Apply_Effect(&s, &d, 1), IE_ERROR_NONE);
  EXPECT_EQ(d.format, IE_FORMAT_BGRA8888);
  EXPECT_EQ(in, original);
}

TEST(EngineContract, DestinationOfAnotherSizeTakesTheSourceSize) {
  const auto src = makeImage(12, 9);
  std::vector<uint8_t> in = src, out(src.size(), 0);
  IeImageInfo s{12, 9, IE_FORMAT_ARGB8888, in.data()};
  IeImageInfo d{3, 4, IE_FORMAT_BGRA8888, out.data()};
  ASSERT_EQ(IE_Engine_Apply_Effect(&s, &d, 5), IE_ERROR_NONE);
  EXPECT_EQ(d.width, 12);
  EXPECT_EQ(d.height, 9);
  EXPECT_EQ(d.format, IE_FORMAT_ARGB8888);
}

TEST(EngineContract, InvalidRecordsGiveTheirCodesAndLeaveTheDestination) {
  std::vector<uint8_t> px = makeImage(4, 4), out(px.size(), 7);
  IeImageInfo good{4, 4, IE_FORMAT_ARGB8888, px.data()};
  IeImageInfo d{4, 4, 0, out.data()};
  EXPECT_EQ(IE_Engine_Apply_Effect(nullptr, &d, 3), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IE_Engine_Apply_Effect(&good, nullptr, 3), IE_ERROR_INVALID_PARAMETER);
  IeImageInfo noBuf{4, 4, IE_FORMAT_ARGB8888, nullptr};
  EXPECT_EQ(IE_Engine_Apply_Effect(&noBuf, &d, 3), IE_ERROR_INVALID_PARAMETER);
  IeImageInfo dNoBuf{4, 4, 0, nullptr};
  EXPECT_EQ(IE_Engine_Apply_Effect(&good, &dNoBuf, 3), IE_ERROR_INVALID_PARAMETER);
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-2, 4}, {4, -1}}) {
    IeImageInfo s{w, h, IE_FORMAT_ARGB8888, px.data()};
    EXPECT_EQ(IE_Engine_Apply_Effect(&s, &d, 3), IE_ERROR_INVALID_SIZE) << w << "x" << h;
  }
  for (int format : {0, 10, 255}) {
    IeImageInfo s{4, 4, (uint16_t)format, px.data()};
    EXPECT_EQ(IE_Engine_Apply_Effect(&s, &d, 3), IE_ERROR_INVALID_FORMAT) << format;
  }
  // Valid codes that are not 32-bit cannot be filtered: reported, not passed off as done.
  for (int format : {1, 2, 3, 7}) {
    IeImageInfo s{4, 4, (uint16_t)format, px.data()};
    EXPECT_EQ(IE_Engine_Apply_Effect(&s, &d, 3), IE_ERROR_INVALID_FORMAT) << format;
  }
  EXPECT_EQ(out, std::vector<uint8_t>(px.size(), 7));
  EXPECT_EQ(px, makeImage(4, 4));
}

TEST(EngineContract, EveryEffectKeepsSizeAndAlphaChangesTheImageAndRepeatsExactly) {
  const int w = 64, h = 48;
  const auto src = makeImage(w, h, 7);
  std::set<std::vector<uint8_t>> distinct;
  for (int effect : offeredEffects()) {
    std::vector<uint8_t> in = src, out(src.size(), 0);
    IeImageInfo s{w, h, IE_FORMAT_ARGB8888, in.data()};
    IeImageInfo d{1, 1, 0, out.data()};
    ASSERT_EQ(IE_Engine_Apply_Effect(&s, &d, effect), IE_ERROR_NONE) << effect;
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    EXPECT_NE(out, src) << "effect " << effect << " changed nothing";
    for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], src[i]) << "alpha of effect " << effect;
    EXPECT_EQ(apply(src, w, h, 9, effect), out) << "effect " << effect << " is not repeatable";
    distinct.insert(out);
  }
  EXPECT_EQ(distinct.size(), 19u) << "two effects give the same look";
}

TEST(EngineContract, EffectsOnTinyAndThinImagesKeepTheirSize) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}, {3, 2}}) {
    const auto src = makeImage(w, h, 11);
    for (int effect : offeredEffects()) {
      int rc = -1;
      const auto out = apply(src, w, h, 9, effect, &rc);
      EXPECT_EQ(rc, IE_ERROR_NONE) << effect << " on " << w << "x" << h;
      EXPECT_EQ(out.size(), src.size());
    }
  }
}

TEST(EngineContract, SameBytesOnSeveralThreadsSharingOneSource) {
  // The editor filters thumbnails of one source on worker threads.
  const int w = 96, h = 64;
  std::vector<uint8_t> shared = makeImage(w, h, 13);
  const std::vector<uint8_t> original = shared;
  const std::vector<int> effects = offeredEffects();
  std::vector<std::vector<uint8_t>> expected;
  for (int e : effects) expected.push_back(apply(original, w, h, 9, e));

  std::vector<std::vector<uint8_t>> results[2];
  auto worker = [&](int t) {
    for (int round = 0; round < 3; ++round)
      for (size_t i = 0; i < effects.size(); ++i) {
        std::vector<uint8_t> out(shared.size(), 0);
        IeImageInfo s{w, h, IE_FORMAT_ARGB8888, shared.data()};
        IeImageInfo d{w, h, 0, out.data()};
        IE_Engine_Apply_Effect(&s, &d, effects[(i + (size_t)t * 7) % effects.size()]);
        results[t].push_back(std::move(out));
      }
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  for (int t = 0; t < 2; ++t)
    for (size_t k = 0; k < results[t].size(); ++k)
      EXPECT_EQ(results[t][k], expected[(k % effects.size() + (size_t)t * 7) % effects.size()])
          << t << "/" << k;
  EXPECT_EQ(shared, original);
}

TEST(EngineContract, VectorAndPlainKernelsGiveTheSameBytes) {
  // Odd widths leave pixels for the plain tail after the vector kernels.
  for (auto [w, h] : {std::pair{61, 37}, {203, 9}}) {
    const auto src = makeImage(w, h, 17);
    std::vector<std::vector<uint8_t>> vector;
    for (int e : offeredEffects()) vector.push_back(apply(src, w, h, 9, e));
    setenv("PICTAVO_FILTER_NO_SIMD", "1", 1);
    std::vector<std::vector<uint8_t>> plain;
    for (int e : offeredEffects()) plain.push_back(apply(src, w, h, 9, e));
    unsetenv("PICTAVO_FILTER_NO_SIMD");
    for (size_t i = 0; i < plain.size(); ++i)
      EXPECT_EQ(vector[i], plain[i]) << "effect " << offeredEffects()[i];
  }
}

TEST(EngineContract, SourceAndDestinationMayBeOneBuffer) {
  const int w = 45, h = 31;
  const auto src = makeImage(w, h, 19);
  for (int format : {8, 9})
    for (int effect : {3, 7, 14, 22, 35}) {
      std::vector<uint8_t> same = src;
      IeImageInfo s{w, h, (uint16_t)format, same.data()};
      IeImageInfo d{w, h, 0, same.data()};
      ASSERT_EQ(IE_Engine_Apply_Effect(&s, &d, effect), IE_ERROR_NONE);
      EXPECT_EQ(same, apply(src, w, h, format, effect)) << format << "/" << effect;
    }
}
