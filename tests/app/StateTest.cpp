// The collage's edit state on the running screen: what is captured after
// edits made by fed input comes back exactly when applied, from bitmaps kept
// on the screen or from the photo files with their edits replayed.

#include <Elementary.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "image-editor/IE_Effects.h"
#include "tests/app/ScreenDriver.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

// Failures show the state as its JSON.
void PrintTo(const CLyCollageState& state, std::ostream* os) {
  *os << state.toJson(true);
}

namespace {

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", "en", 1);
    setlocale(LC_ALL, "");
    ensureElm();
    notification_clear_posted();
  }
  std::string photo(const std::string& name, unsigned seed, int w = 640, int h = 480) {
    const std::string path = mDir.file(name);
    EXPECT_TRUE(writeJpeg(path, w, h, photoLike(seed)));
    return path;
  }
  TempDir mDir;
};

bool applied(CLyMainView* view, const CLyCollageState& state) {
  return view->applyState(state) && pumpUntil([&] { return !view->isDecoding(); }, 10.0);
}

}  // namespace

TEST_F(StateTest, CapturedStateComesBackFromKeptBitmapsAndFromTheFiles) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2, 480, 640), c = photo("c.jpg", 3);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    ASSERT_TRUE(selectCell(pointer, view, 1));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_ROTATE));
    pump(0.3);
    const CLyCollageState turned = view->captureState();
    std::string why;
    ASSERT_TRUE(turned.validate(&why)) << why << "\n" << turned.toJson(true);
    ASSERT_EQ(turned.cells.size(), 3u);
    EXPECT_EQ(turned.cells[1].edits, std::vector<CLyCellEdit>{CLyCellEdit::rotation()});
    EXPECT_EQ(turned.cells[1].photoWidth, view->getSrcItemList()->get(1)->getWidth());
    const std::vector<uint8_t> turnedPixels = bitmapPixels(view->getSrcItemList()->get(1)->getBitmap());

    // Another look: other corners, colour and layout, an effect on the turned
    // photo (decoded again and replayed), photos 0 and 2 exchanged (kept).
    // The cells keep their size, so the crops fit them as they are.
    CLyCollageState other = turned;
    other.layout = 2;
    other.roundness = 3;
    other.red = 10, other.green = 20, other.blue = 30;
    other.cells[1].edits.push_back(CLyCellEdit::effectOf(IE_Engine_Effect_Get(3)->effectNumber, 60));
    std::swap(other.cells[0].path, other.cells[2].path);
    ASSERT_TRUE(applied(view, other));
    EXPECT_EQ(view->captureState(), other);
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{c, b, a}));
    EXPECT_EQ(view->getLayoutStyle(), 2);
    EXPECT_NE(bitmapPixels(view->getSrcItemList()->get(1)->getBitmap()), turnedPixels);
    EXPECT_TRUE(view->getMultiGrid()->isChanged());

    // And back: the turned photo rebuilt from its file matches the one turned on screen.
    ASSERT_TRUE(applied(view, turned));
    EXPECT_EQ(view->captureState(), turned);
    EXPECT_EQ(bitmapPixels(view->getSrcItemList()->get(1)->getBitmap()), turnedPixels);

    // Refused: invalid values, a layout that does not exist; the screen stays.
    CLyCollageState bad = turned;
    bad.margin = 12;
    EXPECT_FALSE(view->applyState(bad));
    bad = turned;
    bad.layout = 40;
    EXPECT_FALSE(view->applyState(bad));
    EXPECT_EQ(view->captureState(), turned);
  });
}
