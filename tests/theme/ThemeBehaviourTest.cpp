// The theme's layouts behave as the screens expect on a real canvas: plain
// show and hide switch at once while the ",effect" forms move; the toolbar
// tells the code when it has reached the bottom and the collage gives up the
// panel's room only then; landscape stands the toolbar at the side; and the
// overlay's naviframe page finishes its pushes and pops and shows the more
// button where the main view leaves room for it.

#include <gtest/gtest.h>

#include "common/CLyThemeNames.h"
#include "tests/support/TestSupport.h"
#include "tests/theme/ThemeTestSupport.h"

using namespace pictavo::theme_test;
using pictavo::test::runMainLoopUntil;
namespace T = LyTheme;

namespace {

// Equality needs all four values to match, so a part has arrived only at exactly the target
// geometry.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

Rect geometryOf(Evas_Object* obj) {
  Rect r;
  evas_object_geometry_get(obj, &r.x, &r.y, &r.w, &r.h);
  return r;
}

// Builds the base layout on a 540x960 window and fills six swallows with rectangles, because
// part() measures the swallowed object. It counts the theme's toolbar-bottom-set signals in
// mBottomSet and starts in portrait.
class BaseLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::ensureElm();
    mWin = pictavo::test::createTestWindow(540, 960);
    mLayout = elm_layout_add(mWin);
    ASSERT_TRUE(elm_layout_file_set(mLayout, resPath(T::File::kBase).c_str(), T::Group::kBase));
    evas_object_size_hint_weight_set(mLayout, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
    elm_win_resize_object_add(mWin, mLayout);
    evas_object_show(mLayout);
    for (const char* part : {T::Base::kGrid, T::Base::kCtrlbar, T::Base::kGengridOptions,
                             T::Base::kBorderOptions, T::Base::kColorPicker, T::Base::kLeftBtn}) {
      Evas_Object* r = evas_object_rectangle_add(evas_object_evas_get(mWin));
      elm_object_part_content_set(mLayout, part, r);
    }
    // Listens only for source "collage", the source the theme uses when it reports back.
    edje_object_signal_callback_add(
        elm_layout_edje_get(mLayout), T::Base::kToolbarBottomSet, T::kSourceCollage,
        [](void* data, Evas_Object*, const char*, const char*) { ++*static_cast<int*>(data); }, &mBottomSet);
    emit(T::Base::kOrient0);
    // Lets the window size and the first orientation settle before tests take their reference
    // geometries.
    pictavo::test::runMainLoop(0.1);
  }
  void TearDown() override { evas_object_del(mWin); }

  // Sends a signal and lets edje apply it, without running any animation.
  void emit(const char* signal) {
    Evas_Object* edje = elm_layout_edje_get(mLayout);
    edje_object_signal_emit(edje, signal, T::kSourceElm);
    // Processing the message queue runs the matching programs now rather than on the next loop
    // pass. calc_force then applies their end states, so instant transitions are visible at once
    // and animated ones have only started.
    edje_object_message_signal_process(edje);
    edje_object_calc_force(edje);
  }
  Rect part(const char* name) { return geometryOf(elm_object_part_content_get(mLayout, name)); }
  // Runs the loop until the part stops moving at `target`.
  bool reaches(const char* name, const Rect& target) {
    // Forces a recalculation on every pass and gives up after 3 s, so a part that never lands
    // fails instead of hanging.
    return runMainLoopUntil(
        [&] {
          edje_object_calc_force(elm_layout_edje_get(mLayout));
          return part(name) == target;
        },
        3.0);
  }

  Evas_Object* mWin = nullptr;
  Evas_Object* mLayout = nullptr;
  int mBottomSet = 0;
};

}  // namespace

TEST_F(BaseLayoutTest, PlainSignalsSwitchAtOnceEffectSignalsAnimate) {
  // Unused; it is voided at the end of the test.
  const Rect hidden = part(T::Base::kGengridOptions);
  // The toolbar is first moved to the bottom, so shown and hidden panel positions are measured
  // against its final place.
  emit(T::Base::kToolbarBottom);
  ASSERT_TRUE(runMainLoopUntil([&] { return mBottomSet > 0; }, 3.0));
  for (auto [show, showEffect, hide, hideEffect, swallow] :
       {std::tuple{T::Base::kGengridShow, T::Base::kGengridShowEffect, T::Base::kGengridHide,
                   T::Base::kGengridHideEffect, T::Base::kGengridOptions},
        std::tuple{T::Base::kBorderShow, T::Base::kBorderShowEffect, T::Base::kBorderHide,
                   T::Base::kBorderHideEffect, T::Base::kBorderOptions}}) {
    SCOPED_TRACE(swallow);
    const Rect away = part(swallow);
    emit(show);
    const Rect shown = part(swallow);
    // The shown panel must have moved and its bottom edge must lie within the 960-pixel-high
    // window.
    EXPECT_FALSE(shown == away);
    EXPECT_GE(shown.y + shown.h, 0);
    EXPECT_LE(shown.y + shown.h, 960);
    emit(hide);
    EXPECT_EQ(part(swallow), away);
    emit(showEffect);
    // Right after an effect signal the part must not yet be at its end state; reaches() then waits
    // for it.
    EXPECT_FALSE(part(swallow) == shown) << "an effect signal must not jump";
    EXPECT_TRUE(reaches(swallow, shown));
    emit(hideEffect);
    EXPECT_FALSE(part(swallow) == away);
    EXPECT_TRUE(reaches(swallow, away));
  }
  (void)hidden;
}

TEST_F(BaseLayoutTest, ToolbarReportsTheBottomAndTheCollageMakesRoomOnlyThen) {
  const Rect grid = part(T::Base::kGrid);
  const Rect toolbar = part(T::Base::kCtrlbar);
  emit(T::Base::kToolbarBottom);
  // The theme reports the bottom only once the toolbar's move ends, so right after the emit the
  // count is still 0 and the grid has its full size.
  EXPECT_EQ(mBottomSet, 0) << "sent before the toolbar moved";
  EXPECT_EQ(part(T::Base::kGrid), grid);
  ASSERT_TRUE(runMainLoopUntil([&] { return mBottomSet > 0; }, 3.0));
  EXPECT_EQ(mBottomSet, 1);
  EXPECT_GT(part(T::Base::kCtrlbar).y, toolbar.y);
  const Rect reserved = part(T::Base::kGrid);
  // The collage gives up room only at its bottom edge; its top stays put.
  EXPECT_LT(reserved.h, grid.h);
  EXPECT_EQ(reserved.y, grid.y);
  // The panel's room lies between the collage and the toolbar.
  emit(T::Base::kBorderShow);
  const Rect panel = part(T::Base::kBorderOptions);
  EXPECT_GE(panel.y, reserved.y + reserved.h);
  EXPECT_LE(panel.y + panel.h, part(T::Base::kCtrlbar).y);

  emit(T::Base::kBorderHide);
  // Restoring returns the grid to full size at once, while the toolbar slides back. No further
  // bottom-set signal may arrive.
  emit(T::Base::kToolbarRestore);
  EXPECT_EQ(part(T::Base::kGrid), grid);
  EXPECT_TRUE(reaches(T::Base::kCtrlbar, toolbar));
  EXPECT_EQ(mBottomSet, 1);
}

TEST_F(BaseLayoutTest, TitleAndToolbarStartOutsideAndSlideIn) {
  const Rect title = part(T::Base::kLeftBtn);
  const Rect toolbar = part(T::Base::kCtrlbar);
  emit(T::Base::kToolbarTitleOutside);  // the start state: at once
  // Outside means the title's bottom edge is at or above 0 and the toolbar starts at or below 960.
  EXPECT_LT(part(T::Base::kLeftBtn).y + part(T::Base::kLeftBtn).h, 1);
  EXPECT_GE(part(T::Base::kCtrlbar).y, 960);
  emit(T::Base::kToolbarTitleInside);
  EXPECT_FALSE(part(T::Base::kLeftBtn) == title);
  EXPECT_TRUE(reaches(T::Base::kLeftBtn, title));
  EXPECT_TRUE(reaches(T::Base::kCtrlbar, toolbar));
}

TEST_F(BaseLayoutTest, LandscapeStandsToolbarAndPanelsAtTheSideAndAlwaysShowsThem) {
  emit(T::Base::kToolbarTitleOutside);
  // The window is resized and the loop run before the orientation signal, so the layout already
  // has landscape geometry when it switches.
  evas_object_resize(mWin, 960, 540);
  pictavo::test::runMainLoop(0.1);
  emit(T::Base::kOrient90);
  const Rect toolbar = part(T::Base::kCtrlbar);
  // The toolbar stands in the right half and is taller than wide.
  EXPECT_GT(toolbar.x, 960 / 2);
  EXPECT_GT(toolbar.h, toolbar.w);
  EXPECT_GE(part(T::Base::kLeftBtn).y, 0) << "landscape shows the title";
  emit(T::Base::kGengridShow);
  const Rect panel = part(T::Base::kGengridOptions);
  const Rect grid = part(T::Base::kGrid);
  // Left to right: collage, panel column, toolbar, with no overlap.
  EXPECT_LE(panel.x + panel.w, toolbar.x);
  EXPECT_LE(grid.x + grid.w, panel.x) << "the collage keeps clear of the panel column";
  // Back in portrait the title and toolbar stay in.
  evas_object_resize(mWin, 540, 960);
  pictavo::test::runMainLoop(0.1);
  emit(T::Base::kOrient0);
  EXPECT_GE(part(T::Base::kLeftBtn).y, 0);
  EXPECT_LT(part(T::Base::kCtrlbar).y, 960);
}

TEST(NaviframePageTest, PushesAndPopsFinishAndTheMoreButtonShowsWithoutATitle) {
  pictavo::test::ensureElm();
  // The overlay makes the naviframe page use the app's page group; it is removed at the end so
  // later tests see the default theme.
  elm_theme_overlay_add(nullptr, resPath(T::File::kThemeOverlay).c_str());
  Evas_Object* win = pictavo::test::createTestWindow(540, 960);
  Evas_Object* navi = elm_naviframe_add(win);
  evas_object_size_hint_weight_set(navi, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  elm_win_resize_object_add(win, navi);
  evas_object_show(navi);
  Evas_Object* first = evas_object_rectangle_add(evas_object_evas_get(win));
  Elm_Object_Item* page = elm_naviframe_item_push(navi, nullptr, nullptr, nullptr, first, nullptr);
  elm_naviframe_item_title_enabled_set(page, EINA_FALSE, EINA_FALSE);
  Evas_Object* more = elm_button_add(navi);
  elm_object_style_set(more, T::Style::kMoreButton);
  evas_object_show(more);
  elm_object_item_part_content_set(page, T::Page::kMoreBtn, more);
  ASSERT_EQ(elm_object_item_part_content_get(page, T::Page::kMoreBtn), more);
  // Gives the naviframe time to lay out the page and its more button before they are measured.
  pictavo::test::runMainLoop(0.3);
  const Rect button = geometryOf(more);
  EXPECT_GT(button.w, 0);
  EXPECT_GT(button.x, 540 / 2);
  EXPECT_EQ(button.y, 0);
  EXPECT_EQ(geometryOf(first).y, 0) << "without a title the content fills the page";

  // A second page slides in and out; the popped page goes away.
  bool deleted = false;
  Evas_Object* second = evas_object_rectangle_add(evas_object_evas_get(win));
  // The deletion callback is the proof that the pop finished, since the popped page's content is
  // deleted only then.
  evas_object_event_callback_add(
      second, EVAS_CALLBACK_DEL, [](void* d, Evas*, Evas_Object*, void*) { *static_cast<bool*>(d) = true; },
      &deleted);
  elm_naviframe_item_push(navi, "Second", nullptr, nullptr, second, nullptr);
  // Waits for the push animation before popping.
  pictavo::test::runMainLoop(0.5);
  elm_naviframe_item_pop(navi);
  EXPECT_TRUE(runMainLoopUntil([&] { return deleted; }, 3.0));
  EXPECT_EQ(elm_naviframe_top_item_get(navi), page);
  evas_object_del(win);
  elm_theme_overlay_del(nullptr, resPath(T::File::kThemeOverlay).c_str());
}
