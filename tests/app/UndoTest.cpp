// Undo and redo of every kind of edit, and the collage driven from the
// keyboard: fed taps, drags and keys (with modifiers) on the app's
// buffer-engine window, judged by the collage's state and drawn pixels.

#define EFL_BETA_API_SUPPORT 1  // the accessible name getters
#include <Elementary.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app-assist/WMenuPopupController.h"
#include "app-assist/WWindowController.h"
#include "control/CLyColorSelector.h"
#include "control/CLyFocusBox.h"
#include "control/CLySliders.h"
#include "model/CLyUndoHistory.h"
#include "platform/app_control_launch_private.h"
#include "tests/app/ScreenDriver.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;
using namespace LyTheme;

namespace {

using UndoTest = ScreenTest;

// A key with modifiers held ("Control", "Shift", "Alt"), as a keyboard sends it.
void key(TestApp& app, const char* name, std::initializer_list<const char*> modifiers = {}) {
  // Input waits a moment after another application (the picker) was asked for.
  if (CLyMainView* view = app.getMainView()) waitUntilTouchable(view->getEvasObj());
  // Each modifier is switched on in the canvas before the key is fed and off right after, so both
  // the down and the up event carry it and no later key finds it still held. The key's name serves
  // as both key and keyname. The 0.1 s pump lets the app react before the caller checks anything.
  Evas* evas = app.evas();
  for (const char* m : modifiers) evas_key_modifier_on(evas, m);
  // Down and up share one millisecond timestamp taken from the main loop clock, so the pair reads
  // as a single press.
  const unsigned int t = (unsigned int)(ecore_time_get() * 1000.0);
  evas_event_feed_key_down(evas, name, name, nullptr, nullptr, t, nullptr);
  evas_event_feed_key_up(evas, name, name, nullptr, nullptr, t, nullptr);
  for (const char* m : modifiers) evas_key_modifier_off(evas, m);
  pump(0.1);
}

// What undo must bring back: the model and the drawn collage.
struct Snapshot {
  // The model as captureState reports it. same() compares it with != and prints both sides as JSON
  // when they differ.
  CLyCollageState state;
  // The grid's drawn canvas as raw bytes, compared byte for byte. Undo must therefore restore the
  // rendering exactly, not only the numbers in the state.
  std::vector<uint8_t> pixels;
};

// Waits up to ten seconds for interaction mode 0 and no decoding, then pumps 0.2 s more before
// reading. The wait's result is ignored, so a snapshot is still taken if the view never settles,
// and the later comparison fails instead.
Snapshot snap(CLyMainView* view) {
  // Transits of a swap and slid panels settle first.
  pumpUntil([&] { return view->getMultiGrid()->getInteractionMode() == 0 && !view->isDecoding(); }, 10.0);
  pump(0.2);
  return {view->captureState(), imagePixels(view->getMultiGrid()->getCanvasObject())};
}

::testing::AssertionResult same(const Snapshot& a, const Snapshot& b) {
  // The state is compared first, so a failure reports both states as JSON. Pixels are compared
  // only once the states agree, and a pixel mismatch gives no further detail.
  if (a.state != b.state)
    return ::testing::AssertionFailure()
           << "states differ: " << a.state.toJson() << "\n vs " << b.state.toJson();
  if (a.pixels != b.pixels) return ::testing::AssertionFailure() << "pixels differ";
  return ::testing::AssertionSuccess();
}

// True once the image picker's window exists, within three seconds. The replace and add edits
// submit paths with image_picker_submit only after this returns true.
bool waitForPicker() {
  return pumpUntil([] { return image_picker_get_window() != nullptr; }, 3.0);
}

Evas_Object* menuEntry(const char* label) {
  // Waits up to two seconds for a menu but carries on either way. The result is nullptr when no
  // menu is open or no shown text matches label, and the keyboard test relies on that nullptr to
  // show that Redo is absent.
  pumpUntil([] { return app_assist::WMenuPopupController::getCurrentMenu() != nullptr; }, 2.0);
  pump(0.4);  // the menu opens with a short animation
  return findShownText(app_assist::WMenuPopupController::getCurrentMenu(), label);
}

// Returns false only when the entry is not found. After the tap it waits up to two seconds for the
// menu to close, but it returns true even if the menu stays open.
bool tapMenu(Pointer& pointer, const char* label) {
  Evas_Object* entry = menuEntry(label);
  if (!entry) return false;
  tapAt(pointer, centreOf(entry));
  pumpUntil([] { return app_assist::WMenuPopupController::getCurrentMenu() == nullptr; }, 2.0);
  return true;
}

}  // namespace

TEST_F(UndoTest, EveryEditUndoesAndRedoesExactly) {
  const std::string a = photo("a.jpg", 11), b = photo("b.jpg", 12), c = photo("c.jpg", 13, 320, 480);
  const std::string d = photo("d.jpg", 14), e = photo("e.jpg", 15);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    ASSERT_FALSE(view->canUndo());
    // Counts the finished checks, and its parity picks the redo key for the next one. The layout
    // check (0) redoes with Ctrl+Shift+Z, the ratio check (1) with Ctrl+Y, and so on in turn.
    int kinds = 0;
    // Each edit: the state changes; Ctrl+Z brings back the state and the
    // pixels before it exactly, Ctrl+Shift+Z (or Ctrl+Y) those after it.
    auto check = [&](const char* what, const std::function<void()>& edit) {
      SCOPED_TRACE(what);
      const Snapshot before = snap(view);
      // The history must grow by exactly one step. An edit recorded as two steps, such as one per
      // drag move, would leave a single Ctrl+Z between them and fail the before comparison.
      const int steps = view->getHistory()->undoCount();
      edit();
      const Snapshot after = snap(view);
      ASSERT_NE(before.state, after.state);
      ASSERT_EQ(view->getHistory()->undoCount(), steps + 1) << "one step per edit";
      // Undo is fed as a real key, so it goes through the window's key handling rather than a
      // direct call on the history.
      key(app, "z", {"Control"});
      EXPECT_TRUE(same(snap(view), before));
      key(app, kinds % 2 ? "y" : "z",
          kinds % 2 ? std::initializer_list<const char*>{"Control"}
                    : std::initializer_list<const char*>{"Control", "Shift"});
      EXPECT_TRUE(same(snap(view), after));
      ++kinds;
    };
    // Returns the view part's content once it appears. It returns nullptr if the toolbar tap fails
    // or the two-second wait times out, and callers assert on that. The 0.5 s pump lets the panel
    // finish sliding in.
    auto openPanel = [&](int tab, const char* part) {
      if (!tapToolbar(pointer, view, tab)) return (Evas_Object*)nullptr;
      Evas_Object* content = nullptr;
      pumpUntil([&] { return (content = elm_object_part_content_get(view->getEvasObj(), part)) != nullptr; },
                2.0);
      pump(0.5);
      return content;
    };
    // A single Escape must bring the view back to no tab. The wait's result is not checked, so a
    // panel left open shows up in the next snapshot instead.
    auto closePanels = [&] {
      key(app, "Escape");
      pumpUntil([&] { return view->getCurrentTab() == CLyMainView::TAB_NONE; }, 2.0);
      pump(0.3);
    };

    check("layout", [&] {
      Evas_Object* grid = openPanel(CLyMainView::TAB_LAYOUT, Base::kGengridOptions);
      ASSERT_TRUE(grid);
      // The gengrid is fetched again as a control through partControl. Item 2 is tapped, and the
      // check waits until the view reports layout style 2.
      ASSERT_TRUE(
          tapGridItem(pointer, partControl<CLyGengrid>(view, Base::kGengridOptions)->getGengrid(), 2));
      ASSERT_TRUE(pumpUntil([&] { return view->getLayoutStyle() == 2; }, 2.0));
      closePanels();
    });
    check("ratio", [&] {
      ASSERT_TRUE(openPanel(CLyMainView::TAB_RATIO, Base::kGengridOptions));
      ASSERT_TRUE(
          tapGridItem(pointer, partControl<CLyGengrid>(view, Base::kGengridOptions)->getGengrid(), 1));
      ASSERT_TRUE(pumpUntil([&] { return view->getRatio() == LY_RATIO_3_4; }, 2.0));
      closePanels();
    });
    // Both border sliders are dragged to 80% of their track. Each drag is its own check and
    // therefore must be exactly one undo step.
    for (const char* slider : {Border::kSlider1, Border::kSlider2}) {
      check(slider, [&] {
        Evas_Object* sliders = openPanel(CLyMainView::TAB_BORDER, Base::kBorderOptions);
        ASSERT_TRUE(sliders);
        dragSlider(pointer, elm_object_part_content_get(sliders, slider), 0.8);
        closePanels();
      });
    }
    check("divider drag", [&] {
      ASSERT_TRUE(selectCell(pointer, view, 0));
      Evas_Object* grip = nullptr;
      // Grips are searched from the last index down, and the first visible one found is used;
      // missing or hidden grips are skipped.
      for (int i = CLyFocusBox::kGripCount - 1; i >= 0 && !grip; --i) {
        Evas_Object* g = view->getMultiGrid()->getFocusBox()->getGrip(i);
        if (g && evas_object_visible_get(g)) grip = g;
      }
      ASSERT_TRUE(grip);
      const CLyPoint g = centreOf(grip);
      pointer.down(g.x, g.y);
      // The 0.2 s hold and the 0.17 s pauses keep the drag slow. Six moves of 12 px carry the grip
      // 72 px left, which matches the release position.
      pump(0.2);
      for (int i = 1; i <= 6; ++i) {
        pointer.move(g.x - 12 * i, g.y);
        pump(0.17);
      }
      pointer.up(g.x - 72, g.y);
      pump(0.2);
      key(app, "Escape");  // the focus goes
    });
    // Six moves of (8, 5) px end (48, 30) from the centre of cell 1, where the pointer is
    // released. No cell is selected first, so the drag pans rather than moving a divider.
    check("pan", [&] {
      const CLyPoint p = cellCentreOf(view, 1);
      pointer.down(p.x, p.y);
      pump(0.05);
      for (int i = 1; i <= 6; ++i) {
        pointer.move(p.x + 8 * i, p.y + 5 * i);
        pump(0.03);
      }
      pointer.up(p.x + 48, p.y + 30);
      pump(0.4);
    });
    check("pinch", [&] {
      // Two fingers apart on cell 1: one step for the whole pinch.
      const CLyPoint c = cellCentreOf(view, 1);
      Evas* evas = app.evas();
      // The first finger is the pointer and the second is multi-touch device 1, starting 60 px
      // apart. Ten steps of 4 px each push them to 140 px apart.
      const CLyPoint a(c.x - 30, c.y), b(c.x + 30, c.y);
      pointer.down(a.x, a.y);
      pump(0.02);
      evas_event_feed_multi_down(evas, 1, b.x, b.y, 1, 1, 1, 1, 0, b.x, b.y, EVAS_BUTTON_NONE, pointer.now(),
                                 nullptr);
      pump(0.02);
      for (int d = 4; d <= 40; d += 4) {
        pointer.move(a.x - d, a.y);
        evas_event_feed_multi_move(evas, 1, b.x + d, b.y, 1, 1, 1, 1, 0, b.x + d, b.y, pointer.now(),
                                   nullptr);
        pump(0.01);
      }
      evas_event_feed_multi_up(evas, 1, b.x + 40, b.y, 1, 1, 1, 1, 0, b.x + 40, b.y, EVAS_BUTTON_NONE,
                               pointer.now(), nullptr);
      pointer.up(a.x - 40, a.y);
      pump(0.3);
    });
    check("zoom by key", [&] {
      ASSERT_TRUE(selectCell(pointer, view, 1));
      key(app, "minus");  // the pinch zoomed in
      key(app, "Escape");
    });
    check("background colour", [&] {
      Evas_Object* sliders = openPanel(CLyMainView::TAB_BORDER, Base::kBorderOptions);
      ASSERT_TRUE(sliders);
      tapAt(pointer, centreOf(elm_object_part_content_get(sliders, Border::kColorIcon)));
      Evas_Object* selector = nullptr;
      ASSERT_TRUE(pumpUntil(
          [&] { return (selector = elm_object_part_content_get(view->getEvasObj(), Base::kColorPicker)); },
          2.0));
      pump(0.3);
      const Eina_List* items = elm_colorselector_palette_items_get(selector);
      ASSERT_GE(eina_list_count(items), 4u);
      // The old colour is kept so the wait ends only once the tap on palette item 3 has changed
      // it. If that item matched the current background, the wait would time out.
      const CLyRectangle old = view->getMultiGrid()->getBackgroundColor();
      tapAt(pointer, itemCentre(static_cast<Elm_Object_Item*>(eina_list_nth(items, 3))));
      ASSERT_TRUE(pumpUntil([&] { return view->getMultiGrid()->getBackgroundColor() != old; }, 2.0));
      key(app, "Escape");  // back to the sliders
      closePanels();
    });
    check("swap by dragging", [&] {
      ASSERT_TRUE(selectCell(pointer, view, 0));
      const CLyPoint p0 = cellCentreOf(view, 0), p1 = cellCentreOf(view, 1);
      // A long press on cell 0, dragged onto cell 1, starts the swap. The wait only checks that a
      // different path now comes first.
      pointer.longPressDrag(p0.x, p0.y, p1.x, p1.y);
      ASSERT_TRUE(pumpUntil([&] { return view->getImagePaths()[0] != a; }, 3.0));
      key(app, "Escape");
    });
    check("rotate", [&] {
      ASSERT_TRUE(selectCell(pointer, view, 2));
      ASSERT_TRUE(tapToolbar(pointer, view, CELL_ROTATE));
      pump(0.3);
      key(app, "Escape");
    });
    check("effect", [&] {
      CLyEditEffectView* edit = openEditor(pointer, view, 1);
      ASSERT_TRUE(edit);
      ASSERT_TRUE(tapGridItem(pointer, edit->getEffectList()->getGengrid(), 3));
      ASSERT_TRUE(pumpUntil([&] { return edit->getSelectedEffect() == 3; }, 5.0));
      // The apply button is tapped only after the editor's preview has stopped changing and the
      // button is confirmed enabled.
      waitForEditorStill(edit);
      ASSERT_FALSE(elm_object_disabled_get(edit->getApplyButton()));
      tapAt(pointer, centreOf(edit->getApplyButton()));
      ASSERT_TRUE(pumpUntil([&] { return editor(view) == nullptr; }, 5.0));
      key(app, "Escape");
    });
    check("replace", [&] {
      ASSERT_TRUE(selectCell(pointer, view, 0));
      ASSERT_TRUE(tapToolbar(pointer, view, CELL_REPLACE));
      ASSERT_TRUE(waitForPicker());
      // The picker returns d for the selected cell 0. The wait also requires decoding to end, so
      // the snapshot shows the new photo.
      ASSERT_TRUE(image_picker_submit({d}));
      ASSERT_TRUE(pumpUntil([&] { return !view->isDecoding() && view->getImagePaths()[0] == d; }, 10.0));
    });
    check("remove", [&] {
      ASSERT_TRUE(selectCell(pointer, view, 2));
      ASSERT_TRUE(tapToolbar(pointer, view, CELL_REMOVE));
      ASSERT_TRUE(pumpUntil([&] { return view->getImagePaths().size() == 2; }, 2.0));
    });
    check("add", [&] {
      // The Menu key opens the more menu, and Add images opens the picker, which returns e. The
      // collage is back to three photos after the earlier removal.
      key(app, "Menu");
      ASSERT_TRUE(tapMenu(pointer, "Add images"));
      ASSERT_TRUE(waitForPicker());
      ASSERT_TRUE(image_picker_submit({e}));
      ASSERT_TRUE(pumpUntil([&] { return !view->isDecoding() && view->getImagePaths().size() == 3; }, 10.0));
    });
    // The photos that left the screen come back from the history, not their files.
    EXPECT_GT(view->getHistory()->keptCount(), 0);
    // The history's memory stays within its cap even while it keeps the removed and replaced
    // photos.
    EXPECT_LE(view->getHistory()->bytes(), CLyUndoHistory::kMaxBytes);

    // Everything undone, one step at a time, is the collage as it was loaded.
    while (view->canUndo()) key(app, "z", {"Control"});
    // With every step undone, the paths are back in launch order and the layout is style 0.
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(view->getLayoutStyle(), 0);
  });
}

TEST_F(UndoTest, SaveButtonFollowsTheSavedState) {
  const std::string a = photo("a.jpg", 21), b = photo("b.jpg", 22);
  runApp({a, b}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    // The button is expected enabled whenever the state differs from the last saved one. A collage
    // never saved counts as differing even with nothing to undo.
    Evas_Object* save = view->getSaveButton();
    EXPECT_FALSE(elm_object_disabled_get(save)) << "a new collage is worth saving";
    ASSERT_TRUE(selectCell(pointer, view, 0));
    key(app, "plus");
    key(app, "z", {"Control"});
    EXPECT_FALSE(elm_object_disabled_get(save)) << "the new collage is still not saved";
    key(app, "y", {"Control"});
    // Ctrl+Y redoes the zoom before Ctrl+S saves, so the saved state includes that zoom.
    key(app, "s", {"Control"});
    ASSERT_TRUE(pumpUntil([&] { return !view->getSavedPath().empty(); }, 10.0));
    EXPECT_TRUE(elm_object_disabled_get(save));
    ASSERT_TRUE(selectCell(pointer, view, 1));
    key(app, "minus");  // at the limit: nothing to zoom out, no step
    key(app, "plus");
    EXPECT_FALSE(elm_object_disabled_get(save));
    key(app, "z", {"Control"});
    EXPECT_TRUE(elm_object_disabled_get(save)) << "back at the saved state";
    key(app, "z", {"Control"});
    EXPECT_FALSE(elm_object_disabled_get(save)) << "before the save: changed from the saved picture";
    key(app, "y", {"Control"});
    EXPECT_TRUE(elm_object_disabled_get(save)) << "redone to the saved state";
    // A new edit after undo drops what could be redone.
    key(app, "plus");
    EXPECT_FALSE(view->canRedo());
  });
}

TEST_F(UndoTest, KeysDriveTheCollage) {
  const std::string a = photo("a.jpg", 31), b = photo("b.jpg", 32), c = photo("c.jpg", 33);
  const std::string d = photo("d.jpg", 34);
  runApp({a, b, c, d}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    CLyMultiGrid* grid = view->getMultiGrid();
    Pointer pointer{app.evas()};
    pump(0.3);
    // Four photos in layout 0: two rows of two.
    const CLyMultiGridDrawRectList* cells = view->getDrawRectList();
    auto current = [&] { return grid->getCurrentIndex(); };
    // A reading-order key that weighs y1 ten times x1. For example, x1 0.5 with y1 0 gives 0.5,
    // and x1 0 with y1 0.5 gives 5. A lower cell ranks after one to its right as long as x1 gaps
    // stay under ten times the y1 gap.
    auto reading = [&](int i) {
      const CLyFloatRectangle* r = cells->getItem(i);
      return r->y1 * 10 + r->x1;
    };
    // Tab walks the cells in reading order with the focus frame shown, and wraps.
    std::vector<int> order;
    // Four Tabs from no focus visit four cells. Each visit must show a focus frame of nonzero
    // width and a toolbar of four cell actions.
    for (int i = 0; i < 4; ++i) {
      key(app, "Tab");
      order.push_back(current());
      EXPECT_GT(grid->getFocusBox()->getBoxRect().w, 0);
      EXPECT_EQ(toolbarItemCount(view), 4) << "the cell's actions";
    }
    // Each visited cell must come later in reading order than the one before it.
    for (int i = 1; i < 4; ++i) EXPECT_LT(reading(order[i - 1]), reading(order[i]));
    key(app, "Tab");
    EXPECT_EQ(current(), order[0]);
    // Shift+Tab and ISO_Left_Tab both step backwards, from order[0] to order[3] and then to
    // order[2].
    key(app, "Tab", {"Shift"});
    EXPECT_EQ(current(), order[3]);
    key(app, "ISO_Left_Tab");
    EXPECT_EQ(current(), order[2]);
    // Arrows go to the neighbour that way.
    const int from = current();
    key(app, "Right");
    const int right = current();
    EXPECT_GT(cells->getItem(right)->x1, cells->getItem(from)->x1);
    key(app, "Left");
    EXPECT_EQ(current(), from);

    // Ctrl+arrow swaps with that neighbour; the focus follows the photo.
    const std::string moved = view->getImagePaths()[from];
    // Control+Right swaps with the same neighbour that Right reached at index right, and the focus
    // moves with the photo.
    key(app, "Right", {"Control"});
    EXPECT_EQ(view->getImagePaths()[right], moved);
    EXPECT_EQ(current(), right);
    // Plus and minus zoom, Alt+arrows pan the focused photo.
    const CLyMultiGridSrcItem* item = view->getSrcItemList()->get(right);
    const float scale = item->getScale();
    key(app, "plus");
    EXPECT_GT(item->getScale(), scale);
    // KP_Add zooms in like plus, and minus then zooms out from that scale.
    key(app, "KP_Add");
    const float zoomed = item->getScale();
    key(app, "minus");
    EXPECT_LT(item->getScale(), zoomed);
    const CLyRectangle crop = *item->getSrcRect();
    key(app, "Right", {"Alt"});
    EXPECT_LT(item->getSrcRect()->x, crop.x) << "the photo moves right under its cell";
    key(app, "Down", {"Alt"});
    EXPECT_LT(item->getSrcRect()->y, crop.y);
    const int steps = view->getHistory()->undoCount();
    // There are six undo steps so far: the swap, plus, KP_Add, minus and the two Alt pans. The Tab
    // and plain arrow moves added none.
    EXPECT_EQ(steps, 6);
    // Two undos take back the two pans, which restores the crop read before them.
    key(app, "z", {"Control"});
    key(app, "z", {"Control"});
    EXPECT_EQ(*item->getSrcRect(), crop) << "undo keeps the focused cell and its photo";
    EXPECT_EQ(current(), right);

    // Enter opens the cell's actions; Rotate turns the photo.
    key(app, "Return");
    ASSERT_TRUE(menuEntry("Swap"));
    const int w = view->getSrcItemList()->get(right)->getWidth();
    ASSERT_TRUE(tapMenu(pointer, "Rotate"));
    ASSERT_TRUE(pumpUntil([&] { return view->getSrcItemList()->get(right)->getWidth() != w; }, 2.0));
    // Escape keeps its meaning: the focus goes, then nothing is left to close.
    pumpUntil([&] { return !view->hasPopup(); }, 2.0);
    key(app, "Escape");
    // -1 means no cell is focused.
    EXPECT_EQ(current(), -1);
    // Menu opens the more menu, with Undo and Redo once they mean something.
    key(app, "Menu");
    // Before the undo there is nothing to redo, so Redo is missing. After undoing the rotation it
    // appears.
    EXPECT_EQ(menuEntry("Redo"), nullptr);
    ASSERT_TRUE(tapMenu(pointer, "Undo"));
    ASSERT_TRUE(pumpUntil([&] { return view->getSrcItemList()->get(right)->getWidth() == w; }, 2.0));
    pumpUntil([&] { return !view->hasPopup(); }, 2.0);
    key(app, "Menu");
    ASSERT_TRUE(menuEntry("Redo"));
    key(app, "Escape");
    pumpUntil([&] { return !view->hasPopup(); }, 2.0);

    // Swap without dragging: a focused cell, "Swap" in the more menu, then a tap on the other cell.
    ASSERT_TRUE(selectCell(pointer, view, 0));
    const std::vector<std::string> paths = view->getImagePaths();
    key(app, "Menu");
    ASSERT_TRUE(tapMenu(pointer, "Swap"));
    pumpUntil([&] { return !view->hasPopup(); }, 2.0);
    // Waits until the grid takes input again after the menu closes, so the tap lands as the choice
    // of the other cell.
    waitUntilTouchable(grid->getEvasObj());
    tapAt(pointer, cellCentreOf(view, 3));
    ASSERT_TRUE(pumpUntil([&] { return view->getImagePaths()[3] == paths[0]; }, 3.0));
    EXPECT_EQ(view->getImagePaths()[0], paths[3]);

    // Ctrl+S saves.
    ASSERT_FALSE(elm_object_disabled_get(view->getSaveButton()));
    key(app, "s", {"Control"});
    ASSERT_TRUE(pumpUntil([&] { return !view->getSavedPath().empty(); }, 10.0));

    // Accessible names: title buttons, toolbar items, cells.
    EXPECT_STREQ(efl_access_object_i18n_name_get(view->getSaveButton()), "Save");
    CLyGengrid* toolbar = view->getToolbar();
    ASSERT_TRUE(toolbar);
    // Three items here, unlike the four cell actions seen while Tab focused a cell. Index 0 is
    // Layout and index 2 is Border.
    ASSERT_EQ(toolbarItemCount(view), 3);
    EXPECT_STREQ(efl_access_object_i18n_name_get(toolbar->getItem(0)), "Layout");
    EXPECT_STREQ(efl_access_object_i18n_name_get(toolbar->getItem(2)), "Border");
    // Cell names count from one, so index 1 is Photo 2 of 4.
    EXPECT_STREQ(grid->getCellAccessName(1), "Photo 2 of 4");
  });
}

TEST_F(UndoTest, ACollageBuiltEditedAndSavedWithoutAPointer) {
  const std::string a = photo("a.jpg", 41), b = photo("b.jpg", 42), c = photo("c.jpg", 43);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    pump(0.3);
    auto menuOpen = [] { return app_assist::WMenuPopupController::getCurrentMenu() != nullptr; };
    // Opens the Enter menu, presses Down downs times and picks with Return. It returns false if
    // the menu never opens or never closes. With no cell focused, choose(0), choose(1) and
    // choose(2) open Layout, Ratio and Border.
    auto choose = [&](int downs) {
      key(app, "Return");
      if (!pumpUntil(menuOpen, 2.0)) return false;
      pump(0.3);
      for (int i = 0; i < downs; ++i) key(app, "Down");
      key(app, "Return");
      return pumpUntil([&] { return !menuOpen(); }, 2.0);
    };
    // Enter without a focused cell offers the toolbar's tabs; the panel
    // chosen takes the keys.
    ASSERT_TRUE(choose(0));
    ASSERT_TRUE(pumpUntil([&] { return view->getCurrentTab() == CLyMainView::TAB_LAYOUT; }, 2.0));
    pump(0.4);
    // Right moves the panel's selection to the next layout and Return applies it; the wait expects
    // style 1.
    key(app, "Right");
    key(app, "Return");
    ASSERT_TRUE(pumpUntil([&] { return view->getLayoutStyle() == 1; }, 2.0));
    key(app, "Escape");
    ASSERT_TRUE(pumpUntil([&] { return view->getCurrentTab() == CLyMainView::TAB_NONE; }, 2.0));
    ASSERT_TRUE(choose(1));
    ASSERT_TRUE(pumpUntil([&] { return view->getCurrentTab() == CLyMainView::TAB_RATIO; }, 2.0));
    pump(0.4);
    key(app, "Right");
    key(app, "Return");
    ASSERT_TRUE(pumpUntil([&] { return view->getRatio() == LY_RATIO_3_4; }, 2.0));
    key(app, "Escape");
    ASSERT_TRUE(pumpUntil([&] { return view->getCurrentTab() == CLyMainView::TAB_NONE; }, 2.0));
    ASSERT_TRUE(choose(2));
    ASSERT_TRUE(pumpUntil([&] { return view->getCurrentTab() == CLyMainView::TAB_BORDER; }, 2.0));
    pump(0.4);
    const double roundness = view->getMultiGrid()->getRoundnessValue();
    // Two Right presses on the border panel's focused control must raise the roundness.
    key(app, "Right");
    key(app, "Right");
    EXPECT_GT(view->getMultiGrid()->getRoundnessValue(), roundness);
    // Down twice to the colour, Enter opens the palette; Right, Enter
    // chooses the next colour, which closes it.
    const CLyRectangle colour = view->getMultiGrid()->getBackgroundColor();
    key(app, "Down");
    key(app, "Down");
    key(app, "Return");
    ASSERT_TRUE(pumpUntil(
        [&] { return partControl<CLyColorSelector>(view, LyTheme::Base::kColorPicker) != nullptr; }, 2.0));
    pump(0.4);
    key(app, "Right");
    key(app, "Return");
    // Written as !(==), so only an equality test on CLyRectangle is used.
    ASSERT_TRUE(pumpUntil([&] { return !(view->getMultiGrid()->getBackgroundColor() == colour); }, 2.0));
    pump(0.4);
    key(app, "Escape");
    pump(0.4);
    // A second Escape is sent only if the first one just closed the palette and left the border
    // panel open.
    if (view->getCurrentTab() != CLyMainView::TAB_NONE) key(app, "Escape");
    ASSERT_TRUE(pumpUntil([&] { return view->getCurrentTab() == CLyMainView::TAB_NONE; }, 2.0));
    // A cell's actions: Tab to it, Enter, the first action (Rotate).
    key(app, "Tab");
    const int cell = view->getMultiGrid()->getCurrentIndex();
    ASSERT_GE(cell, 0);
    const int w = view->getSrcItemList()->get(cell)->getWidth();
    ASSERT_TRUE(choose(0));
    ASSERT_TRUE(pumpUntil([&] { return view->getSrcItemList()->get(cell)->getWidth() != w; }, 2.0));
    // Every step undoes from the keyboard too; Ctrl+S saves.
    EXPECT_EQ(view->getHistory()->undoCount(), 5);
    key(app, "s", {"Control"});
    ASSERT_TRUE(pumpUntil([&] { return !view->getSavedPath().empty(); }, 10.0));
  });
}
