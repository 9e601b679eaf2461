// The effects engine's contract: the looks on offer, byte orders, buffers,
// return codes, determinism, vector kernels and threads.
#include <gtest/gtest.h>

#include <cstdlib>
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

// Nineteen distinct looks, each on a filter code of its own that the library
// knows and with an English label; every effect keeps size and alpha,
// changes the photo and repeats exactly, also on tiny and thin images.
TEST(EngineContract, NineteenDistinctRepeatableLooksThatKeepSizeAndAlpha) {
  const std::string mo = pictavo::test::readFileBytes(std::string(getenv("PICTAVO_RES_DIR")) +
                                                      "/locale/en/LC_MESSAGES/pictavo.mo");
  ASSERT_FALSE(mo.empty()) << "compiled English catalogue missing";
  ASSERT_EQ(IE_Engine_Effect_Count(), 19);
  EXPECT_EQ(IE_Engine_Effect_Get(-1), nullptr);
  EXPECT_EQ(IE_Engine_Effect_Get(19), nullptr);
  std::set<int> codes;
  for (int i = 0; i < 19; ++i) {
    const int n = IE_Engine_Effect_Get(i)->effectNumber;
    codes.insert(IE_Engine_Filter_Code(n));
    EXPECT_TRUE(image_filter_is_supported(IE_Engine_Filter_Code(n))) << n;
    EXPECT_NE(mo.find(std::string(IE_Engine_Effect_Get(i)->labelId) + '\0'), std::string::npos) << i;
  }
  EXPECT_EQ(codes.size(), 19u);
  const int w = 64, h = 48;
  const auto src = makeImage(w, h, 7);
  std::set<std::vector<uint8_t>> distinct;
  for (int effect : offeredEffects()) {
    std::vector<uint8_t> in = src, out(src.size(), 0);
    IeImageInfo s{w, h, IE_FORMAT_ARGB8888, in.data()};
    IeImageInfo d{1, 1, IE_FORMAT_BGRA8888, out.data()};  // takes the source's size and format
    ASSERT_EQ(IE_Engine_Apply_Effect(&s, &d, effect), IE_ERROR_NONE) << effect;
    EXPECT_EQ(std::tuple(d.width, d.height, d.format), std::tuple(w, h, (uint16_t)IE_FORMAT_ARGB8888));
    EXPECT_EQ(in, src) << "effect " << effect << " wrote its source";
    EXPECT_NE(out, src) << "effect " << effect << " changed nothing";
    for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], src[i]) << "alpha of effect " << effect;
    EXPECT_EQ(apply(src, w, h, 9, effect), out) << "effect " << effect << " is not repeatable";
    distinct.insert(out);
    for (auto [tw, th] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}}) {
      int rc = -1;
      apply(makeImage(tw, th, 11), tw, th, 9, effect, &rc);
      EXPECT_EQ(rc, IE_ERROR_NONE) << effect << " on " << tw << "x" << th;
    }
  }
  EXPECT_EQ(distinct.size(), 19u) << "two effects give the same look";
  // Numbers past the table run code 400, which leaves the photo as it is.
  for (int effect : {-1, 37, 500}) {
    EXPECT_EQ(IE_Engine_Filter_Code(effect), 400);
    for (int format : {8, 9}) EXPECT_EQ(apply(src, w, h, format, effect), src) << effect;
  }
}

// Format 9 is format 8 turned round; source and destination may be one buffer.
TEST(EngineContract, BothByteOrdersAndInPlaceGiveTheSameLook) {
  const int w = 45, h = 31;
  const auto src = makeImage(w, h, 19);
  for (int effect : {3, 7, 14, 22, 35}) {  // surface and buffer paths
    const auto nine = apply(src, w, h, 9, effect);
    std::vector<uint8_t> in = reversed(src), out(src.size());
    IeImageInfo s{w, h, IE_FORMAT_BGRA8888, in.data()}, d{w, h, 9, out.data()};
    ASSERT_EQ(IE_Engine_Apply_Effect(&s, &d, effect), IE_ERROR_NONE);
    EXPECT_EQ(d.format, IE_FORMAT_BGRA8888);
    EXPECT_EQ(in, reversed(src)) << effect;
    EXPECT_EQ(reversed(out), nine) << effect;
    for (int format : {8, 9}) {
      std::vector<uint8_t> same = format == 9 ? src : reversed(src);
      IeImageInfo s1{w, h, (uint16_t)format, same.data()}, d1{w, h, 0, same.data()};
      ASSERT_EQ(IE_Engine_Apply_Effect(&s1, &d1, effect), IE_ERROR_NONE);
      EXPECT_EQ(format == 9 ? same : reversed(same), nine) << format << "/" << effect;
    }
  }
}

TEST(EngineContract, InvalidRecordsGiveTheirCodesAndLeaveTheDestination) {
  std::vector<uint8_t> px = makeImage(4, 4), out(px.size(), 7);
  IeImageInfo good{4, 4, IE_FORMAT_ARGB8888, px.data()}, d{4, 4, 0, out.data()};
  IeImageInfo noBuf{4, 4, IE_FORMAT_ARGB8888, nullptr}, dNoBuf{4, 4, 0, nullptr};
  EXPECT_EQ(IE_Engine_Apply_Effect(nullptr, &d, 3), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IE_Engine_Apply_Effect(&good, nullptr, 3), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IE_Engine_Apply_Effect(&noBuf, &d, 3), IE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(IE_Engine_Apply_Effect(&good, &dNoBuf, 3), IE_ERROR_INVALID_PARAMETER);
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-2, 4}, {4, -1}}) {
    IeImageInfo s{w, h, IE_FORMAT_ARGB8888, px.data()};
    EXPECT_EQ(IE_Engine_Apply_Effect(&s, &d, 3), IE_ERROR_INVALID_SIZE) << w << "x" << h;
  }
  // Unknown codes, and valid codes that are not 32-bit: reported, not passed off as done.
  for (int format : {0, 1, 2, 3, 7, 10, 255}) {
    IeImageInfo s{4, 4, (uint16_t)format, px.data()};
    EXPECT_EQ(IE_Engine_Apply_Effect(&s, &d, 3), IE_ERROR_INVALID_FORMAT) << format;
  }
  EXPECT_EQ(out, std::vector<uint8_t>(px.size(), 7));
  EXPECT_EQ(px, makeImage(4, 4));
}

// The editor filters thumbnails of one source on worker threads; the vector
// kernels and the plain ones (odd widths leave a plain tail) agree.
TEST(EngineContract, SameBytesOnThreadsSharingOneSourceAndWithoutVectorKernels) {
  const int w = 61, h = 37;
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
        IeImageInfo s{w, h, IE_FORMAT_ARGB8888, shared.data()}, d{w, h, 0, out.data()};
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
  const auto wide = makeImage(203, 9, 17);
  std::vector<std::vector<uint8_t>> plain[2];
  {
    pictavo::test::ScopedEnv noSimd("PICTAVO_FILTER_NO_SIMD", "1");
    for (int e : effects) {
      plain[0].push_back(apply(original, w, h, 9, e));
      plain[1].push_back(apply(wide, 203, 9, 9, e));
    }
  }
  for (size_t i = 0; i < effects.size(); ++i) {
    EXPECT_EQ(plain[0][i], expected[i]) << "effect " << effects[i];
    EXPECT_EQ(apply(wide, 203, 9, 9, effects[i]), plain[1][i]) << "effect " << effects[i];
  }
}
