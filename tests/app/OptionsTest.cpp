// The toolbar's panels and the actions on a selected cell, end to end: fed
// taps and drags on the app's buffer-engine window, judged by the collage's
// cells, the photos it holds and the pictures it saves.

#include <Elementary.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "control/CLyColorSelector.h"
#include "control/CLySliders.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/app_control_launch_private.h"
#include "tests/app/ScreenDriver.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;
using namespace LyTheme;

namespace {

class OptionsTest : public ScreenTest {
 protected:
  // A JPEG whose header promises a picture that never comes: the picker
  // takes it, decoding fails.
  std::string broken(const std::string& name) {
    const std::string path = photo(name, 99);
    std::vector<uint8_t> bytes = readBytes(path);
    for (size_t i = 2; i + 4 < bytes.size(); ++i)
      if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
        bytes.resize(i + 2 + ((bytes[i + 2] << 8) | bytes[i + 3]));
        break;
      }
    EXPECT_TRUE(writeBytes(path, bytes));
    return path;
  }
};

CLyGengrid* optionGrid(CLyMainView* view) {
  return partControl<CLyGengrid>(view, Base::kGengridOptions);
}

bool itemSelected(CLyGengrid* grid, int index) {
  Elm_Object_Item* item = grid ? grid->getItem(index) : nullptr;
  return item && elm_gengrid_item_selected_get(item);
}

// The cells lie where the catalogue puts them in the collage area, give or
// take the spacing between them.
::testing::AssertionResult cellsFollowCatalogue(CLyMainView* view) {
  const int count = view->getSrcItemList()->count();
  float rects[CLyMultiGridDrawRectList::kMaxItems][4] = {};
  if (!CLyMultiGridStyleManager::getInstance().getDrawRects(count, view->getRatio(), view->getLayoutStyle(),
                                                            rects))
    return ::testing::AssertionFailure() << "no layout " << view->getLayoutStyle();
  const CLyRectangle area = *view->getMultiGrid()->getCollageRect();
  const CLyMultiGridDrawRectList* list = view->getDrawRectList();
  if (list->getCount() != count) return ::testing::AssertionFailure() << list->getCount() << " cells";
  // The spacing is a share of the collage's width.
  const double tolerance = list->getSpacing() * area.w * 1.5 + 2;
  for (int i = 0; i < count; ++i) {
    const CLyFloatRectangle r = list->get(i);
    const double want[4] = {area.x + rects[i][0] * area.w, area.y + rects[i][1] * area.h,
                            area.x + rects[i][2] * area.w, area.y + rects[i][3] * area.h};
    const double got[4] = {r.x1, r.y1, r.x1 + r.x2, r.y1 + r.y2};
    for (int k = 0; k < 4; ++k)
      if (std::abs(got[k] - want[k]) > tolerance)
        return ::testing::AssertionFailure() << "layout " << view->getLayoutStyle() << " cell " << i
                                             << " edge " << k << ": " << got[k] << " want " << want[k];
  }
  return ::testing::AssertionSuccess();
}

bool waitForPicker() {
  return pumpUntil([] { return image_picker_get_window() != nullptr; }, 3.0);
}

}  // namespace

TEST_F(OptionsTest, LayoutAndRatioGridsRelayTheCollage) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2), c = photo("c.jpg", 3);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    ASSERT_TRUE(cellsFollowCatalogue(view));

    // The layout grid offers every layout of three photos, the current one selected.
    ASSERT_TRUE(tapToolbar(pointer, view, CLyMainView::TAB_LAYOUT));
    ASSERT_TRUE(pumpUntil([&] { return optionGrid(view) != nullptr; }, 2.0));
    CLyGengrid* grid = optionGrid(view);
    const int layouts = CLyMultiGridStyleManager::getInstance().getGridLayoutCount(3);
    ASSERT_GT(layouts, 2);
    EXPECT_EQ((int)elm_gengrid_items_count(grid->getGengrid()), layouts);
    EXPECT_TRUE(itemSelected(grid, 0));
    for (int i = layouts - 1; i >= 0; --i) {
      ASSERT_TRUE(tapGridItem(pointer, grid->getGengrid(), i));
      ASSERT_TRUE(pumpUntil([&] { return view->getLayoutStyle() == i; }, 2.0)) << "layout " << i;
      pump(0.1);
      EXPECT_TRUE(cellsFollowCatalogue(view));
    }
    // The same option again changes nothing; the same tab again closes the panel.
    const CLyFloatRectangle cell = view->getDrawRectList()->get(1);
    ASSERT_TRUE(tapGridItem(pointer, grid->getGengrid(), 0));
    EXPECT_EQ(view->getLayoutStyle(), 0);
    EXPECT_EQ(view->getDrawRectList()->get(1).x2, cell.x2);
    ASSERT_TRUE(tapToolbar(pointer, view, CLyMainView::TAB_LAYOUT));
    ASSERT_TRUE(pumpUntil([&] { return optionGrid(view) == nullptr; }, 2.0));
    EXPECT_EQ(view->getCurrentTab(), CLyMainView::TAB_NONE);

    // The ratio grid: three shapes, square first and selected.
    ASSERT_TRUE(tapToolbar(pointer, view, CLyMainView::TAB_RATIO));
    ASSERT_TRUE(pumpUntil([&] { return optionGrid(view) != nullptr; }, 2.0));
    grid = optionGrid(view);
    EXPECT_EQ((int)elm_gengrid_items_count(grid->getGengrid()), 3);
    EXPECT_TRUE(itemSelected(grid, 0));
    const struct {
      int item;
      int ratio;
      double shape;
    } ratios[] = {{1, LY_RATIO_3_4, 3.0 / 4}, {2, LY_RATIO_9_16, 9.0 / 16}, {0, LY_RATIO_1_1, 1.0}};
    for (const auto& r : ratios) {
      ASSERT_TRUE(tapGridItem(pointer, grid->getGengrid(), r.item));
      ASSERT_TRUE(pumpUntil([&] { return view->getRatio() == r.ratio; }, 2.0));
      pump(0.1);
      const CLyRectangle area = *view->getMultiGrid()->getCollageRect();
      EXPECT_NEAR((double)area.w / area.h, r.shape, 0.02);
      EXPECT_TRUE(cellsFollowCatalogue(view));
    }
    // Another tab replaces the panel; a tap on a cell closes it.
    ASSERT_TRUE(tapToolbar(pointer, view, CLyMainView::TAB_BORDER));
    ASSERT_TRUE(
        pumpUntil([&] { return partControl<CLySliders>(view, Base::kBorderOptions) != nullptr; }, 2.0));
    EXPECT_EQ(optionGrid(view), nullptr);
    tapAt(pointer, cellCentreOf(view, 0));
    ASSERT_TRUE(pumpUntil([&] { return !partControl<CLySliders>(view, Base::kBorderOptions); }, 2.0));
  });
}

TEST_F(OptionsTest, BorderSlidersAndColourShowInTheSavedPicture) {
  const std::string a = photo("a.jpg", 4), b = photo("b.jpg", 5);
  runApp({a, b}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    // Saving closes the panel: it is opened again before each change.
    CLySliders* sliders = nullptr;
    Evas_Object* roundness = nullptr;
    Evas_Object* margin = nullptr;
    auto openBorder = [&] {
      pumpUntil([&] { return !partControl<CLySliders>(view, Base::kBorderOptions); }, 2.0);
      if (!tapToolbar(pointer, view, CLyMainView::TAB_BORDER)) return false;
      if (!pumpUntil(
              [&] { return (sliders = partControl<CLySliders>(view, Base::kBorderOptions)) != nullptr; },
              2.0))
        return false;
      pump(0.4);  // slid in
      roundness = elm_object_part_content_get(sliders->getEvasObj(), Border::kSlider1);
      margin = elm_object_part_content_get(sliders->getEvasObj(), Border::kSlider2);
      return roundness && margin;
    };
    ASSERT_TRUE(openBorder());
    EXPECT_DOUBLE_EQ(elm_slider_value_get(margin), view->getMultiGrid()->getMarginValue());

    // Each setting is live on the collage and shows in the saved picture:
    // its corner and the middle of its left side.
    struct Sample {
      Rgb corner, side;
    };
    auto save = [&](Sample& s) {
      Bitmap* saved = saveAndRead(pointer, view);
      if (!saved) return false;
      s.corner = pixelAt(saved, 1, 1);
      s.side = pixelAt(saved, 1, saved->getHeight() / 2);
      delete saved;
      return true;
    };
    const Rgb white{255, 255, 255};
    dragSlider(pointer, roundness, 1.0);
    dragSlider(pointer, roundness, 0.0);
    dragSlider(pointer, margin, 0.0);
    EXPECT_EQ(view->getMultiGrid()->getRoundnessValue(), 0.0);
    EXPECT_EQ(view->getMultiGrid()->getMarginValue(), 0.0);
    Sample plain, margined, rounded, coloured;
    ASSERT_TRUE(save(plain));
    EXPECT_FALSE(near(plain.corner, white, 30)) << "no margin: the photo reaches the corner";
    EXPECT_FALSE(near(plain.side, white, 30));

    ASSERT_TRUE(openBorder());
    dragSlider(pointer, margin, 1.0);
    EXPECT_EQ(view->getMultiGrid()->getMarginValue(), 10.0);
    ASSERT_TRUE(save(margined));
    EXPECT_TRUE(near(margined.corner, white, 12));
    EXPECT_TRUE(near(margined.side, white, 12)) << "a margin of the background colour";

    ASSERT_TRUE(openBorder());
    dragSlider(pointer, margin, 0.0);
    dragSlider(pointer, roundness, 1.0);
    EXPECT_EQ(view->getMultiGrid()->getRoundnessValue(), 10.0);
    ASSERT_TRUE(save(rounded));
    EXPECT_TRUE(near(rounded.corner, white, 12)) << "a rounded corner shows the background";
    EXPECT_FALSE(near(rounded.side, white, 30));

    // The colour button opens the selector; a colour from its palette
    // becomes the background of the collage; the back key returns to the
    // sliders; the saved picture has the colour around its photos.
    ASSERT_TRUE(openBorder());
    dragSlider(pointer, margin, 1.0);
    tapAt(pointer, centreOf(elm_object_part_content_get(sliders->getEvasObj(), Border::kColorIcon)));
    CLyColorSelector* selector = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (selector = partControl<CLyColorSelector>(view, Base::kColorPicker)) != nullptr; },
        2.0));
    EXPECT_EQ(partControl<CLySliders>(view, Base::kBorderOptions), nullptr);
    pump(0.3);
    const Eina_List* items = elm_colorselector_palette_items_get(selector->getEvasObj());
    ASSERT_GE(eina_list_count(items), 4u);
    Elm_Object_Item* chosen = nullptr;
    int r = 0, g = 0, bl = 0, al = 0;
    for (const Eina_List* l = items; l; l = eina_list_next(l)) {
      auto* item = static_cast<Elm_Object_Item*>(eina_list_data_get(l));
      elm_colorselector_palette_item_color_get(item, &r, &g, &bl, &al);
      // A strong colour, far from white and from the photos.
      if (al == 255 && std::max({r, g, bl}) - std::min({r, g, bl}) > 150) {
        chosen = item;
        break;
      }
    }
    ASSERT_NE(chosen, nullptr);
    tapAt(pointer, itemCentre(chosen));
    ASSERT_TRUE(pumpUntil(
        [&] { return view->getMultiGrid()->getBackgroundColor() == CLyRectangle(r, g, bl, al); }, 2.0));
    pointer.key("Escape");
    ASSERT_TRUE(
        pumpUntil([&] { return partControl<CLySliders>(view, Base::kBorderOptions) != nullptr; }, 2.0));
    EXPECT_EQ(partControl<CLyColorSelector>(view, Base::kColorPicker), nullptr);
    sliders = partControl<CLySliders>(view, Base::kBorderOptions);
    EXPECT_EQ(elm_slider_value_get(elm_object_part_content_get(sliders->getEvasObj(), Border::kSlider2)),
              10.0);
    ASSERT_TRUE(save(coloured));
    EXPECT_TRUE(near(coloured.side, Rgb{r, g, bl}, 16));
    EXPECT_TRUE(near(coloured.corner, Rgb{r, g, bl}, 16));
  });
}

TEST_F(OptionsTest, RotateReplaceRemoveAndAddPhotos) {
  const std::string a = photo("a.jpg", 6), b = photo("b.jpg", 7), c = photo("c.jpg", 8, 320, 480);
  const std::string d = photo("d.jpg", 9);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    auto bitmapOf = [&](int i) { return view->getSrcItemList()->get(i)->getBitmap(); };

    // Rotate turns the photo on every press.
    ASSERT_TRUE(selectCell(pointer, view, 0));
    const int w = bitmapOf(0)->getWidth(), h = bitmapOf(0)->getHeight();
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_ROTATE));
    ASSERT_TRUE(pumpUntil([&] { return bitmapOf(0)->getWidth() == h; }, 2.0));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_ROTATE));
    ASSERT_TRUE(pumpUntil([&] { return bitmapOf(0)->getWidth() == w; }, 2.0));
    EXPECT_FALSE(elm_object_disabled_get(view->getSaveButton()));

    // Replace: a photo that cannot be read keeps the old one, with a notice;
    // a picker answered with nothing changes nothing; a good one takes the cell.
    const size_t replaced = usageRecords("RPEF", "REPL");
    const Bitmap* old = bitmapOf(0);
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_REPLACE));
    ASSERT_TRUE(waitForPicker());
    ASSERT_TRUE(image_picker_submit({broken("broken.jpg")}));
    ASSERT_TRUE(pumpUntil([&] { return !view->isDecoding() && !postedNotifications().empty(); }, 10.0));
    EXPECT_EQ(postedNotifications(), std::vector<std::string>{"Unable to load image."});
    EXPECT_EQ(view->getImagePaths()[0], a);
    EXPECT_EQ(bitmapOf(0), old);
    ASSERT_TRUE(pumpUntil([] { return image_picker_get_window() == nullptr; }, 3.0));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_REPLACE)) << "a second press asks again";
    ASSERT_TRUE(waitForPicker());
    ASSERT_TRUE(image_picker_cancel());
    pump(0.3);
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{a, b, c}));
    ASSERT_TRUE(pumpUntil([] { return image_picker_get_window() == nullptr; }, 3.0));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_REPLACE));
    ASSERT_TRUE(waitForPicker());
    ASSERT_TRUE(image_picker_submit({d}));
    ASSERT_TRUE(pumpUntil([&] { return !view->isDecoding() && view->getImagePaths()[0] == d; }, 10.0));
    pump(0.2);
    EXPECT_NE(bitmapOf(0), old);
    EXPECT_EQ(usageRecords("RPEF", "REPL"), replaced + 2);

    // Remove: three photos become two; from two, one photo and an empty cell.
    ASSERT_TRUE(selectCell(pointer, view, 2));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_REMOVE));
    ASSERT_TRUE(pumpUntil([&] { return view->getImagePaths().size() == 2; }, 2.0));
    EXPECT_EQ(view->getSrcItemList()->count(), 2);
    EXPECT_EQ(toolbarItemCount(view), 3) << "no cell is selected any more";
    ASSERT_TRUE(selectCell(pointer, view, 0));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_REMOVE));
    ASSERT_TRUE(pumpUntil([&] { return view->getImagePaths().size() == 1; }, 2.0));
    EXPECT_EQ(view->getImagePaths(), std::vector<std::string>{b});
    ASSERT_EQ(view->getSrcItemList()->count(), 2);
    EXPECT_TRUE(view->getSrcItemList()->get(0)->isFake());
    // The last photo stays.
    ASSERT_TRUE(selectCell(pointer, view, 1));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_REMOVE));
    pump(0.3);
    EXPECT_EQ(view->getImagePaths(), std::vector<std::string>{b});

    // Added photos fill the empty cell first; one that cannot be read is left out.
    notification_clear_posted();
    waitUntilTouchable(view->getMultiGrid()->getEvasObj());
    tapAt(pointer, cellCentreOf(view, 0));
    ASSERT_TRUE(waitForPicker());
    ASSERT_TRUE(image_picker_submit({c, broken("broken2.jpg"), a}));
    ASSERT_TRUE(pumpUntil([&] { return !view->isDecoding() && view->getImagePaths().size() == 3; }, 10.0));
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{c, b, a}));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(view->getSrcItemList()->get(i)->isFake());
    EXPECT_EQ(postedNotifications(), std::vector<std::string>{"Unable to load image."});
  });
}
