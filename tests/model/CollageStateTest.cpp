// The collage state as JSON: every value survives a round trip bit for bit,
// and hostile texts (malformed, cut, too large, too deep, unknown version,
// values out of range) yield no state and leave the target untouched.

#include <gtest/gtest.h>

#include <string>

#include "model/CLyCollageState.h"
#include "model/CLyMultiGridSrcItem.h"

namespace {

// Builds a state that is hard to round-trip. 2/3 and 0.4137f have no exact binary form, and the
// first path holds an escaped quote and a non-ASCII letter. The cells are a full one, a copy
// without fingerprint or edits, and a default one, so imageCount 3 matches the cell count.
CLyCollageState sample() {
  CLyCollageState s;
  s.imageCount = 3;
  s.layout = 4;
  s.ratio = 3;
  s.margin = 7.5;
  s.roundness = 2.0 / 3.0;
  s.red = 12;
  s.green = 200;
  s.blue = 0;
  s.alpha = 255;
  CLyCellState a;
  a.path = "/photos/a \"quoted\" é.jpg";
  a.fingerprint = "0123456789abcdef";
  a.left = 0, a.top = 0, a.right = 0.4137f, a.bottom = 1;
  a.photoWidth = 1080, a.photoHeight = 1920;
  a.hasCrop = true;
  a.cropLeft = 10, a.cropTop = 20, a.cropRight = 700, a.cropBottom = 1400;
  // Two turns around an effect: parsing must keep this order, not just the set of edits.
  a.edits = {CLyCellEdit::rotation(), CLyCellEdit::effectOf(5, 37), CLyCellEdit::rotation()};
  CLyCellState b = a;
  b.path = "/photos/b.png";
  b.fingerprint.clear();
  b.left = 0.4137f, b.right = 1, b.bottom = 0.5f;
  b.edits.clear();
  CLyCellState empty;  // a photo that went away
  empty.left = 0.4137f, empty.top = 0.5f;
  s.cells = {a, b, empty};
  return s;
}

}  // namespace

// Each form must parse back to an equal state and serialize again to the same text, so a value
// that drifts by one bit fails.
TEST(CollageStateTest, RoundTripsExactlyCompactAndPretty) {
  const CLyCollageState s = sample();
  ASSERT_TRUE(s.validate());
  for (bool pretty : {false, true}) {
    CLyCollageState back;
    std::string error;
    ASSERT_TRUE(CLyCollageState::fromJson(s.toJson(pretty), back, &error)) << error;
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.toJson(pretty), s.toJson(pretty));
  }
  // The crop is 690 x 1380 of a 1080 x 1920 photo, so the ratios are about 1.565 and 1.391 and the
  // zoom is the smaller, 1.391.
  EXPECT_NEAR(s.cells[0].zoom(), std::min(1080.0 / 690, 1920.0 / 1380), 1e-9);
}

TEST(CollageStateTest, RefusesBadTextsAndLeavesTheTargetAlone) {
  const std::string good = sample().toJson();
  // Swaps the first match of `from`; a probe that no longer matches the good text is reported
  // rather than quietly tested as the unchanged text.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  // The probes have no space after a colon, which assumes the default toJson() text has none. The
  // last four cases add a huge blank run, deep nesting, invalid UTF-8 bytes and an embedded NUL.
  const std::string bad[] = {
      "",
      "{",
      "[]",
      "null",
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 1),
      replaced("\"version\":1", "\"version\":2"),
      replaced("\"version\":1", "\"version\":\"1\""),
      replaced("pictavo-collage-state", "something-else"),
      replaced("\"imageCount\":3", "\"imageCount\":7"),
      replaced("\"imageCount\":3", "\"imageCount\":2"),  // three cells
      replaced("\"ratio\":3", "\"ratio\":-1"),
      replaced("\"margin\":7.5", "\"margin\":11"),
      replaced("\"margin\":7.5", "\"margin\":1e999"),
      replaced("\"background\":[12", "\"background\":[256"),
      replaced("\"effect\":5", "\"effect\":99"),
      replaced("\"strength\":37", "\"strength\":0"),
      replaced("\"op\":\"rotate\"", "\"op\":\"explode\""),
      replaced("\"crop\":[10", "\"crop\":[-10"),
      replaced("\"crop\":[10", "\"crop\":[10.5"),
      replaced("\"photoSize\":[1080", "\"photoSize\":[0"),
      replaced("\"path\":\"/photos/b.png\"", "\"path\":\"relative.png\""),
      replaced("\"path\":\"/photos/b.png\"", "\"path\":7"),
      replaced("\"fingerprint\":\"0123456789abcdef\"", "\"fingerprint\":\"XYZ\""),
      replaced("\"rect\":[0.0,0.0", "\"rect\":[0.9,0.0"),
      std::string(200000, ' ') + good,
      std::string(5000, '[') + std::string(5000, ']'),
      good.substr(0, 10) + std::string("\xff\xfe", 2) + good.substr(10),
      good.substr(0, 10) + std::string(1, '\0') + good.substr(10),
  };
  // Layout 1 differs from the sample's 4, so a parse that writes into the target before failing
  // shows in the final comparison.
  for (const std::string& text : bad) {
    CLyCollageState target = sample();
    target.layout = 1;
    const CLyCollageState before = target;
    std::string error;
    // Only the first 200 characters are printed, which keeps the 200000-blank case readable.
    EXPECT_FALSE(CLyCollageState::fromJson(text, target, &error)) << text.substr(0, 200);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(target, before);
  }
}

// After one turn and an effect, four more turns make a full circle and cancel, leaving the first
// two edits in their order.
TEST(CollageStateTest, ItemEditsKeepTheirOrderAndFourTurnsCancel) {
  CLyMultiGridSrcItem item("/p.jpg", false);
  item.addEdit(CLyCellEdit::rotation());
  item.addEdit(CLyCellEdit::effectOf(3, 50));
  for (int i = 0; i < 4; i++) item.addEdit(CLyCellEdit::rotation());
  const std::vector<CLyCellEdit> want = {CLyCellEdit::rotation(), CLyCellEdit::effectOf(3, 50)};
  EXPECT_EQ(item.getEdits(), want);
}
