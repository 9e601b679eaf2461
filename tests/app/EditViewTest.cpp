// The effect editor end to end: opened from the toolbar of a selected cell,
// driven by fed taps, drags and swipes on the app's buffer-engine window,
// and judged by the pixels it shows, hands back and lets the app save.

#include <Elementary.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/CLyAppData.h"
#include "common/CLyEflHelp.h"
#include "control/CLyFocusBox.h"
#include "image-editor/IE_Effects.h"
#include "image-editor/IE_Engine.h"
#include "tests/app/ScreenDriver.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {

using EditViewTest = ScreenTest;

int rowOf(const char* labelId) {
  for (int row = 0; row < IE_Engine_Effect_Count(); ++row)
    if (strcmp(IE_Engine_Effect_Get(row)->labelId, labelId) == 0) return row;
  return -1;
}

// The effect of `row` on B, G, R, A pixels, at full strength or blended
// into them at `percent`.
std::vector<uint8_t> withEffect(std::vector<uint8_t> pixels, int w, int h, int row, int percent = 100) {
  std::vector<uint8_t> out(pixels.size());
  IeImageInfo src{w, h, IE_FORMAT_ARGB8888, pixels.data()};
  IeImageInfo dst{w, h, IE_FORMAT_ARGB8888, out.data()};
  EXPECT_EQ(IE_Engine_Apply_Effect(&src, &dst, IE_Engine_Effect_Get(row)->effectNumber), IE_ERROR_NONE);
  if (percent != 100) IEL_Percent_blending(out.data(), pixels.data(), out.data(), w, h, percent);
  return out;
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (i % 4 != 3) sum += std::abs(a[i] - b[i]);
  return a.empty() ? 0 : sum / a.size();
}

bool chooseEffect(Pointer& pointer, CLyEditEffectView* edit, int row) {
  if (!tapGridItem(pointer, edit->getEffectList()->getGengrid(), row)) return false;
  if (!pumpUntil([&] { return edit->getSelectedEffect() == row; }, 5.0)) return false;
  return waitForEditorStill(edit);
}

// A swipe across the photo by `dx` pixels in `steps` moves, `pause` seconds apart.
void swipe(Pointer& pointer, const CLyPoint& from, int dx, int steps, double pause) {
  pointer.down(from.x, from.y);
  pump(pause);
  for (int i = 1; i <= steps; ++i) {
    pointer.move(from.x + dx * i / steps, from.y);
    pump(pause);
  }
  pointer.up(from.x + dx, from.y);
  pump(0.2);
}

}  // namespace

TEST_F(EditViewTest, EveryEffectShowsAndApplyPutsItIntoTheCollageAndTheSavedPicture) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2);
  runApp({a, b}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    const Bitmap* photo0 = view->getSrcItemList()->get(0)->getBitmap();
    const int bw = photo0->getWidth(), bh = photo0->getHeight();
    const std::vector<uint8_t> before = bitmapPixels(photo0);

    CLyEditEffectView* edit = openEditor(pointer, view, 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(elm_object_disabled_get(edit->getApplyButton())) << "nothing to apply yet";
    EXPECT_EQ(edit->getSlider(), nullptr);
    int tw = 0, th = 0;
    edit->getThumbnailSize(&tw, &th);
    EXPECT_EQ(std::min(tw, th), CLyEflHelp::scaledSize(162));
    EXPECT_NEAR((double)tw * bh / bw, th, 1.0) << "thumbnails keep the photo's shape";

    // Every effect changes the photo its own way, and its thumbnail shows the
    // same look in small.
    Evas_Object* preview = edit->getInternalImage();
    Evas_Object* strip = edit->getEffectList()->getGengrid();
    const std::vector<uint8_t> original = imagePixels(preview);
    const int grey = rowOf("IDS_IV_OPT_GREYSCALE_M_EFFECT");
    std::set<std::vector<uint8_t>> looks, thumbnails;
    for (int row = 0; row < IE_Engine_Effect_Count(); ++row) {
      ASSERT_TRUE(chooseEffect(pointer, edit, row)) << "effect " << row;
      const std::vector<uint8_t> shown = imagePixels(preview);
      EXPECT_TRUE(shown != original) << "effect " << row;
      looks.insert(shown);
      EXPECT_EQ(edit->getStrength(), 100);
      EXPECT_FALSE(elm_object_disabled_get(edit->getApplyButton()));
      Elm_Object_Item* item = elm_gengrid_selected_item_get(strip);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(elm_gengrid_item_index_get(item) - 1, row);
      Evas_Object* icon = elm_object_item_part_content_get(item, LyTheme::Item::kIcon);
      ASSERT_NE(icon, nullptr);
      const std::vector<uint8_t> thumbnail = imagePixels(icon);
      ASSERT_EQ(thumbnail.size(), (size_t)tw * th * 4);
      thumbnails.insert(thumbnail);
      if (row == grey) {
        EXPECT_LT(colourfulness(thumbnail.data(), tw * 4, 0, 0, tw, th), 2.0);
        EXPECT_LT(colourfulness(shown.data(), bw * 4, 0, 0, bw, bh), 2.0);
      }
    }
    EXPECT_EQ(looks.size(), (size_t)IE_Engine_Effect_Count());
    EXPECT_EQ(thumbnails.size(), (size_t)IE_Engine_Effect_Count());

    // Greyscale, applied: the cell holds the effect of the whole photo at
    // full strength, and shows it.
    ASSERT_TRUE(chooseEffect(pointer, edit, grey));
    const size_t applied = usageRecords("RPEF", "EFFE");
    tapAt(pointer, centreOf(edit->getApplyButton()));
    ASSERT_TRUE(pumpUntil([&] { return editor(view) == nullptr; }, 3.0));
    const Bitmap* cell = view->getSrcItemList()->get(0)->getBitmap();
    ASSERT_EQ(cell->getWidth(), bw);
    EXPECT_TRUE(bitmapPixels(cell) == withEffect(before, bw, bh, grey));
    EXPECT_EQ(view->getImagePaths()[0], a);
    EXPECT_EQ(usageRecords("RPEF", "EFFE"), applied + 1);

    auto inner = [](const CLyFloatRectangle& r, int& x, int& y, int& w, int& h) {
      x = (int)(r.x1 + r.x2 / 4);
      y = (int)(r.y1 + r.y2 / 4);
      w = (int)(r.x2 / 2);
      h = (int)(r.y2 / 2);
    };
    Frame frame = renderFrame(app);
    ASSERT_NE(frame.pixels, nullptr);
    int x, y, w, h;
    inner(view->getDrawRectList()->get(0), x, y, w, h);
    EXPECT_LT(colourfulness(frame.pixels, frame.stride(), x, y, w, h), 2.0);
    inner(view->getDrawRectList()->get(1), x, y, w, h);
    EXPECT_GT(colourfulness(frame.pixels, frame.stride(), x, y, w, h), 20.0);

    // The saved picture: the first cell grey, the second in colour.
    Bitmap* saved = saveAndRead(pointer, view);
    ASSERT_NE(saved, nullptr);
    const CLyRectangle collage = *view->getMultiGrid()->getCollageRect();
    const double sx = (double)saved->getWidth() / collage.w, sy = (double)saved->getHeight() / collage.h;
    for (int i = 0; i < 2; ++i) {
      inner(view->getDrawRectList()->get(i), x, y, w, h);
      const double c = colourfulness(saved->getPixels(), saved->getStride(), (int)((x - collage.x) * sx),
                                     (int)((y - collage.y) * sy), (int)(w * sx), (int)(h * sy));
      if (i == 0)
        EXPECT_LT(c, 4.0);
      else
        EXPECT_GT(c, 20.0);
    }
    delete saved;
  });
}

TEST_F(EditViewTest, StrengthFollowsSliderAndSwipesAndApplyBlendsAtIt) {
  const std::string a = photo("a.jpg", 3), b = photo("b.jpg", 4);
  runApp({a, b}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    const Bitmap* photo1 = view->getSrcItemList()->get(1)->getBitmap();
    const int bw = photo1->getWidth(), bh = photo1->getHeight();
    const std::vector<uint8_t> before = bitmapPixels(photo1);

    CLyEditEffectView* edit = openEditor(pointer, view, 1);
    ASSERT_NE(edit, nullptr);
    const int sunshine = rowOf("IDS_IV_OPT_SUNSHINE_M_EFFECT");
    ASSERT_TRUE(chooseEffect(pointer, edit, sunshine));
    Evas_Object* preview = edit->getInternalImage();
    Evas_Object* slider = edit->getSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(elm_slider_horizontal_get(slider));
    const std::vector<uint8_t> full = imagePixels(preview);
    const std::vector<uint8_t> original(edit->getOriginalBuffer(), edit->getOriginalBuffer() + full.size());
    const double range = meanDifference(full, original);
    // The preview lies between the photo and its effect in proportion to the
    // strength (the blend's rounding darkens a little).
    auto shownShare = [&] { return meanDifference(imagePixels(preview), original) / range; };

    // Strength 0 shows the photo as it is, and leaves nothing to apply.
    dragSlider(pointer, slider, 0.0);
    EXPECT_EQ(edit->getStrength(), 0);
    EXPECT_TRUE(elm_object_disabled_get(edit->getApplyButton()));
    EXPECT_TRUE(imagePixels(preview) == original);
    // The slider sets it in tens.
    dragSlider(pointer, slider, 0.55);
    EXPECT_GT(edit->getStrength(), 0);
    EXPECT_EQ(edit->getStrength() % 10, 0);
    EXPECT_FALSE(elm_object_disabled_get(edit->getApplyButton()));
    EXPECT_NEAR(shownShare(), edit->getStrength() / 100.0, 0.06);

    // A fast swipe across the photo moves the strength in tens, a slow one to the unit.
    int x, y, w, h;
    edit->getImageGeometry(&x, &y, &w, &h);
    const CLyPoint middle(x + w / 2, y + h / 2);
    const int start = edit->getStrength();
    swipe(pointer, middle, w / 3, 3, 0.02);
    EXPECT_GT(edit->getStrength(), start);
    EXPECT_EQ(edit->getStrength() % 10, 0) << "a fast swipe rounds down to ten";
    const int fast = edit->getStrength();
    swipe(pointer, middle, -std::max(4, w / 45), std::max(4, w / 45), 0.08);
    EXPECT_LT(edit->getStrength(), fast);
    EXPECT_NE(edit->getStrength() % 10, 0) << "a slow swipe sets the unit";
    const int strength = edit->getStrength();
    EXPECT_NEAR(shownShare(), strength / 100.0, 0.06);

    // Turned, the slider stands beside the photo; the strength stays.
    evas_object_resize(app.window(), 960, 540);
    pump(0.8);
    EXPECT_FALSE(elm_slider_horizontal_get(slider));
    EXPECT_EQ(edit->getStrength(), strength);
    evas_object_resize(app.window(), 540, 960);
    pump(0.8);
    EXPECT_TRUE(elm_slider_horizontal_get(slider));

    // Apply hands over the whole photo blended at that strength.
    tapAt(pointer, centreOf(edit->getApplyButton()));
    ASSERT_TRUE(pumpUntil([&] { return editor(view) == nullptr; }, 3.0));
    EXPECT_TRUE(bitmapPixels(view->getSrcItemList()->get(1)->getBitmap()) ==
                withEffect(before, bw, bh, sunshine, strength));
  });
}

TEST_F(EditViewTest, OutlineCancelBackKeyAndTheSameEffectAgain) {
  const std::string a = photo("a.jpg", 5, 480, 640), b = photo("b.jpg", 6), c = photo("c.jpg", 7);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    const Bitmap* photo2 = view->getSrcItemList()->get(2)->getBitmap();
    const std::vector<uint8_t> before = bitmapPixels(photo2);

    // The outline frames the part of the photo the cell shows: the cell's shape.
    CLyEditEffectView* edit = openEditor(pointer, view, 2);
    ASSERT_NE(edit, nullptr);
    int x, y, w, h;
    edit->getImageGeometry(&x, &y, &w, &h);
    const CLyRectangle& box = edit->getFocusBox()->getBoxRect();
    const CLyFloatRectangle cell = view->getDrawRectList()->get(2);
    EXPECT_GE(box.x, x - 1);
    EXPECT_GE(box.y, y - 1);
    EXPECT_LE(box.x + box.w, x + w + 1);
    EXPECT_LE(box.y + box.h, y + h + 1);
    EXPECT_NEAR((double)box.w / box.h, cell.x2 / cell.y2, 0.03);

    // Cancel leaves the cell as it was.
    ASSERT_TRUE(chooseEffect(pointer, edit, 0));
    tapAt(pointer, centreOf(edit->getCancelButton()));
    ASSERT_TRUE(pumpUntil([&] { return editor(view) == nullptr; }, 3.0));
    EXPECT_TRUE(bitmapPixels(view->getSrcItemList()->get(2)->getBitmap()) == before);

    // The effect item opens the editor again; the chosen effect tapped again
    // keeps the strength; the back key closes the editor, and only it.
    ASSERT_EQ(view->getMultiGrid()->getCurrentIndex(), 2);
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_EFFECT));
    ASSERT_TRUE(pumpUntil([&] { return (edit = editor(view)) && edit->getEffectList(); }, 5.0));
    pump(0.3);
    ASSERT_TRUE(chooseEffect(pointer, edit, 3));
    dragSlider(pointer, edit->getSlider(), 0.45);
    const int strength = edit->getStrength();
    ASSERT_LT(strength, 100);
    LogCapture log;
    ASSERT_TRUE(tapGridItem(pointer, edit->getEffectList()->getGengrid(), 3));
    pump(0.3);
    EXPECT_TRUE(log.contains("Same item"));
    EXPECT_EQ(edit->getStrength(), strength);
    pointer.key("Escape");
    ASSERT_TRUE(pumpUntil([&] { return editor(view) == nullptr; }, 3.0));
    EXPECT_FALSE(ui_app_exit_requested());
    EXPECT_EQ(app.getMainView(), view);
    EXPECT_TRUE(bitmapPixels(view->getSrcItemList()->get(2)->getBitmap()) == before);
    EXPECT_EQ(toolbarItemCount(view), 4) << "the cell stays selected";
  });
}
