/*
 * Drives CLyGengrid on a real window. A test builds a grid with makeGrid (or by hand), attaches it
 * to the host layout through the control manager and settles. It then clicks, presses, rotates or
 * sends keys, and checks three things: the click log, the gengrid's own state, and the signals
 * ItemSignals recorded per item view. Each item's user data is a distinct address taken from a
 * fixed array of 16 ints. TearDown resets the signal recorder before the host, because the
 * recorder keeps a pointer to the host. Feedback is set up per test so sound counts can be
 * compared.
 */
#include <gtest/gtest.h>

#include <Edje.h>
#include <Elementary.h>
#include <libintl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengrid.h"
#include "platform/feedback.h"
#include "tests/controls/ControlsHost.h"
#include "tests/support/TestSupport.h"

using controls_test::ControlsHost;
using controls_test::itemCentre;
using controls_test::ItemSignals;
using controls_test::itemView;
using controls_test::kPart;
namespace Item = LyTheme::Item;

namespace {

// kIcon is the icon of every item the tests append; kOtherIcon is what changeItemIcon switches to,
// found later by a substring match on the image's file.
constexpr const char* kIcon = "images/collage_add_picture.png";
constexpr const char* kOtherIcon = "images/pictavo_crop_rectangle.png";

// One call of an item's click handler: the clicked item, the item the grid remembered before it
// (null on a first click) and that item's user data; operator== lets a test compare whole records.
struct Click {
  Elm_Object_Item* clicked;
  Elm_Object_Item* previous;
  void* userData;
  bool operator==(const Click& o) const {
    return clicked == o.clicked && previous == o.previous && userData == o.userData;
  }
};

class GengridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ControlsHost>();
    feedback_initialize();
  }
  void TearDown() override {
    signals.reset();
    host.reset();
    feedback_deinitialize();
  }

  // A grid of `count` labelled items built as a screen builds its toolbar;
  // each click selects the clicked item, as the screens' handlers do.
  CLyGengrid* makeGrid(int count, const std::function<void(CLyGengrid*)>& configure = {}) {
    // Order matters: style, sizes and alignment, then the test's configure, then prepare. The
    // signal recorder is made right after prepare, before any item is appended, so the items'
    // views are watched from their first realisation.
    grid = new CLyGengrid;
    grid->setItemStyle(controls_test::kTestStyle);
    // Portrait size first, landscape second: the rotation test sees 172 x 166 upright and 120 x
    // 126 after rotate(90). setItemAlign pairs x and y the same way, so landscape aligns to y 0.0.
    grid->setItemSize(172, 166, 120, 126);
    grid->setItemAlign(0.5, 0.5, 0.5, 0.0);
    if (configure) configure(grid);
    EXPECT_TRUE(grid->prepare(host->win(), host->layout()));
    signals = std::make_unique<ItemSignals>(host.get(), grid->getGengrid());
    // Item i gets &userData[i], so count must stay at or below the array's 16 entries.
    for (int i = 0; i < count; ++i) {
      items.push_back(grid->appendItem(
          "IDS_TEST_LABEL", kIcon,
          [this](Elm_Object_Item* clicked, Elm_Object_Item* previous, void* userData) {
            // The click is recorded before select runs, so on the next click the grid reports this
            // item as the previous one.
            clicks.push_back({clicked, previous, userData});
            grid->select(clicked, true);
          },
          &userData[i]));
    }
    host->manager().attach(host->layout(), grid, kPart, true);
    // Settling realises and places the items, which clickItem's itemCentre needs.
    host->settle();
    return grid;
  }

  void clickItem(int index) {
    int x, y;
    // A hidden item yields a zero point, so the click would land at 0,0.
    itemCentre(items[index], &x, &y);
    host->click(x, y);
  }

  std::unique_ptr<ControlsHost> host;
  std::unique_ptr<ItemSignals> signals;
  CLyGengrid* grid = nullptr;
  std::vector<Elm_Object_Item*> items;
  std::vector<Click> clicks;
  int userData[16] = {};
};

}  // namespace

TEST_F(GengridTest, ClickAndRepeatedClick) {
  makeGrid(3);
  // The baseline is taken after makeGrid, so only this click's sound is counted: exactly one.
  const int sounds = feedback_get_play_count();
  clickItem(1);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(clicks[0] == (Click{items[1], nullptr, &userData[1]}));
  EXPECT_EQ(grid->getSelectedItem(), items[1]);
  EXPECT_TRUE(signals->received(items[1], Item::kSelect));
  EXPECT_EQ(feedback_get_play_count(), sounds + 1);

  // The same item again: the handler learns it was already the selected one.
  clickItem(1);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_TRUE(clicks[1] == (Click{items[1], items[1], &userData[1]}));

  // Cleared so that kUnselect below can only come from the click on item 2.
  signals->clear();
  clickItem(2);
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_TRUE(clicks[2] == (Click{items[2], items[1], &userData[2]}));
  EXPECT_TRUE(signals->received(items[1], Item::kUnselect));
  EXPECT_FALSE(elm_gengrid_item_selected_get(items[1]));
  EXPECT_TRUE(elm_gengrid_item_selected_get(items[2]));

  // Selecting from code is not a click, and the clicked item stays remembered.
  grid->select(items[0], true, false);
  host->settle();
  EXPECT_EQ(clicks.size(), 3u);
  EXPECT_TRUE(elm_gengrid_item_selected_get(items[0]));
  EXPECT_TRUE(signals->received(items[0], Item::kSelectNoSound));
  EXPECT_EQ(grid->getSelectedItem(), items[2]);
}

TEST_F(GengridTest, PressAndReleaseSignalsOnlyWithThePressEffectAndOnlyOnEnabledItems) {
  makeGrid(3, [](CLyGengrid* g) { g->setPressEffect(true); });
  grid->setItemDisabled(2, true);
  int x, y;
  itemCentre(items[0], &x, &y);
  host->press(x, y);
  EXPECT_TRUE(signals->received(items[0], Item::kPressed));
  EXPECT_FALSE(signals->received(items[0], Item::kReleased));
  host->release(x, y);
  EXPECT_TRUE(signals->received(items[0], Item::kReleased));

  // A disabled item shows no press and takes no click.
  signals->clear();
  clickItem(2);
  EXPECT_FALSE(signals->received(items[2], Item::kPressed));
  // The one click is from the press and release on item 0 above; the disabled item added none.
  EXPECT_EQ(clicks.size(), 1u);

  // Without the effect, a press is only a click.
  grid->setPressEffect(false);
  signals->clear();
  clickItem(1);
  EXPECT_FALSE(signals->received(items[1], Item::kPressed));
  EXPECT_FALSE(signals->received(items[1], Item::kReleased));
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(GengridTest, RotationSwitchesOrientationSizeAndAlignment) {
  std::vector<bool> asked;
  // The handler returns false, so the grid applies its own sizes and alignment. It is asked once
  // while the grid is built (false, upright), then once for each rotation: {false, true, false}.
  makeGrid(3, [&](CLyGengrid* g) {
    g->setRotateHandler([&](bool landscape) {
      asked.push_back(landscape);
      return false;
    });
  });
  Evas_Object* gengrid = grid->getGengrid();
  auto expectLayout = [&](bool horizontal, int w, int h, double alignY) {
    Evas_Coord iw, ih;
    elm_gengrid_item_size_get(gengrid, &iw, &ih);
    EXPECT_EQ(iw, w);
    EXPECT_EQ(ih, h);
    EXPECT_EQ(elm_gengrid_horizontal_get(gengrid), horizontal);
    double ax, ay;
    elm_gengrid_align_get(gengrid, &ax, &ay);
    EXPECT_DOUBLE_EQ(ax, 0.5);
    EXPECT_DOUBLE_EQ(ay, alignY);
    // The items on the canvas have that size.
    Evas_Coord vw, vh;
    evas_object_geometry_get(itemView(items[0]), nullptr, nullptr, &vw, &vh);
    EXPECT_EQ(vw, w);
    EXPECT_EQ(vh, h);
  };
  expectLayout(true, 172, 166, 0.5);
  // A finger is still on an item when the window turns: it is let go.
  grid->setPressEffect(true);
  int x, y;
  itemCentre(items[1], &x, &y);
  host->press(x, y);
  EXPECT_TRUE(signals->received(items[1], Item::kPressed));
  // Rotating while pressed must release the item, so it does not stay in its pressed look.
  host->rotate(90);
  EXPECT_TRUE(signals->received(items[1], Item::kReleased));
  // At 90 degrees the gengrid is no longer horizontal and uses the landscape size and y alignment
  // from makeGrid.
  expectLayout(false, 120, 126, 0.0);
  host->rotate(180);
  expectLayout(true, 172, 166, 0.5);
  EXPECT_EQ(asked, (std::vector<bool>{false, true, false}));
}

TEST_F(GengridTest, RotationWhoseHandlerChangesTheStyleKeepsDisabledAndSelectedItems) {
  makeGrid(4, [](CLyGengrid* g) {
    // Returning true after changing the style; the grid must then rebuild the views yet reapply
    // each item's disabled and selected state.
    g->setRotateHandler([g](bool landscape) {
      g->setItemStyle(landscape ? controls_test::kTestStyleLand : controls_test::kTestStyle);
      return true;
    });
  });
  grid->setItemDisabled(0, true);
  grid->setItemDisabled(3, true);
  grid->setItemDisabled(3, false);  // enabled again: a rotation must not disable it anew
  clickItem(1);
  signals->clear();
  host->rotate(90);
  for (Elm_Object_Item* item : items)
    EXPECT_STREQ(edje_object_data_get(itemView(item), "pictavo_test.style"), controls_test::kTestStyleLand);
  EXPECT_TRUE(elm_object_item_disabled_get(items[0]));
  // The rebuilt view of the disabled item is told kDisabled again, but not unselected.
  EXPECT_TRUE(signals->received(items[0], Item::kDisabled));
  EXPECT_FALSE(signals->received(items[0], Item::kUnselect));
  EXPECT_FALSE(elm_object_item_disabled_get(items[3]));
  EXPECT_TRUE(elm_gengrid_item_selected_get(items[1]));
  // The selected item is reselected silently: kSelectNoSound, never kSelect, so no sound plays on
  // rotation.
  EXPECT_TRUE(signals->received(items[1], Item::kSelectNoSound));
  EXPECT_FALSE(signals->received(items[1], Item::kSelect));
  EXPECT_EQ(grid->getSelectedItem(), items[1]);

  // Still disabled: a click does nothing.
  clickItem(0);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(GengridTest, ChangingTheIconOfTheSelectedItemKeepsItSelectedWithoutSound) {
  makeGrid(3);
  clickItem(0);
  const int sounds = feedback_get_play_count();
  signals->clear();
  // changeItemIcon names no item; here items[0] is the one just clicked and the one checked.
  grid->changeItemIcon(kOtherIcon);
  host->settle();
  Evas_Object* icon = elm_object_item_part_content_get(items[0], Item::kIcon);
  const char* file = nullptr;
  elm_image_file_get(icon, &file, nullptr);
  ASSERT_NE(file, nullptr);
  // A substring match, so any directory put in front of the icon path still matches.
  EXPECT_NE(std::string(file).find(kOtherIcon), std::string::npos);
  EXPECT_TRUE(elm_gengrid_item_selected_get(items[0]));
  EXPECT_TRUE(signals->received(items[0], Item::kSelectNoSound));
  EXPECT_FALSE(signals->received(items[0], Item::kSelect));
  EXPECT_FALSE(signals->received(items[0], Item::kUnselect));
  // Swapping the icon plays no feedback sound.
  EXPECT_EQ(feedback_get_play_count(), sounds);
}

TEST_F(GengridTest, BackAndMoreKeysAndCloseOptions) {
  bool keep = true;
  std::vector<std::string> heard;
  // The close handler is set before prepare; the back key handler below is set after it, and both
  // must work.
  makeGrid(2, [&](CLyGengrid* g) { g->setCloseHandler([&](const CLyEvent&) { heard.push_back("close"); }); });
  // Set after prepare, as a screen may.
  grid->setBackKeyHandler([&](bool* destroy) {
    heard.push_back("back");
    // Clearing *destroy keeps the grid alive after the back key.
    if (keep) *destroy = false;
  });
  auto alive = grid->getWeakPtr();
  host->pressKey("Escape");
  // LOW_MEMORY does not reach the close handler; only CLOSE_OPTIONS does, hence {"back", "close"}.
  host->manager().notify(CLyEvent(CLyEvent::LOW_MEMORY));
  host->manager().notify(CLyEvent(CLyEvent::CLOSE_OPTIONS));
  EXPECT_EQ(heard, (std::vector<std::string>{"back", "close"}));
  EXPECT_EQ(elm_object_part_content_get(host->layout(), kPart), grid->getGengrid());

  // Now the back key leaves *destroy alone, so the grid is destroyed, emptied out of the part and
  // forgotten by the manager.
  keep = false;
  host->pressKey("Escape");
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(elm_object_part_content_get(host->layout(), kPart), nullptr);
  EXPECT_EQ(host->manager().findAs<CLyGengrid>(kPart), nullptr);

  // A handler that closes the grid itself (as the screens' close does).
  heard.clear();
  // makeGrid replaces grid and the signal recorder; items and clicks keep the entries of the first
  // grid.
  makeGrid(1);
  grid->setMoreKeyHandler([&](bool*) {
    heard.push_back("more");
    // The handler detaches and destroys the grid from inside its own key callback.
    host->manager().detach(host->layout(), kPart, true);
  });
  alive = grid->getWeakPtr();
  host->pressKey("Menu");
  EXPECT_TRUE(alive.expired());
  // Gone with its key callbacks: another press reaches nothing.
  host->pressKey("Menu");
  EXPECT_EQ(heard, (std::vector<std::string>{"more"}));
}

// What a platform language change amounts to on the desktop: a new
// $LANGUAGE, gettext told to drop the texts it kept (setting the text domain
// again does), and elementary told.
void switchLanguage(const char* language) {
  // The third argument 1 overwrites any earlier LANGUAGE.
  setenv("LANGUAGE", language, 1);
  textdomain(textdomain(nullptr));
  elm_language_set(language);
}

TEST_F(GengridTest, LanguageChangeRefreshesTheLabels) {
  // Needs PICTAVO_TEST_DATA set; the test's catalogues for "xa" and "xb" are bound from below it.
  const std::string locale = std::string(getenv("PICTAVO_TEST_DATA")) + "/controls/locale";
  bindtextdomain("pictavo", locale.c_str());
  bind_textdomain_codeset("pictavo", "UTF-8");
  setlocale(LC_ALL, "C.UTF-8");
  setenv("LANGUAGE", "xa", 1);
  makeGrid(2);
  auto label = [&](int index) {
    return std::string(edje_object_part_text_get(itemView(items[index]), Item::kText));
  };
  // Under "xa" the test catalogue gives "Alpha" for IDS_TEST_LABEL.
  EXPECT_EQ(label(0), "Alpha");

  switchLanguage("xb");
  host->settle();
  EXPECT_EQ(label(0), "Beta");
  // Both realised items are refreshed, not just the first.
  EXPECT_EQ(label(1), "Beta");

  // A grid told not to follow keeps its labels.
  grid->setLanguageUpdate(false);
  switchLanguage("xa");
  host->settle();
  EXPECT_EQ(label(0), "Beta");
  // Unset so later tests do not inherit the test language.
  unsetenv("LANGUAGE");
}

TEST_F(GengridTest, ResettingTheSelectionAndClearingTheItems) {
  makeGrid(3);
  clickItem(2);
  signals->clear();
  // The toolbar's reset: the next click on the same item is a first click.
  grid->setSelectedItemState(false);
  host->settle();
  EXPECT_EQ(grid->getSelectedItem(), nullptr);
  EXPECT_FALSE(elm_gengrid_item_selected_get(items[2]));
  EXPECT_TRUE(signals->received(items[2], Item::kUnselect));
  clickItem(2);
  // Because the reset cleared the remembered item, the handler gets a null previous.
  EXPECT_EQ(clicks.back().previous, nullptr);
  EXPECT_EQ(grid->getItem(2), items[2]);
  // getItem returns null outside 0..count-1: 3 is past the three items and -1 is below them.
  EXPECT_EQ(grid->getItem(3), nullptr);
  EXPECT_EQ(grid->getItem(-1), nullptr);

  // New items after a clear answer with their own handlers.
  grid->clearItem();
  EXPECT_EQ(grid->getSelectedItem(), nullptr);
  int second = 0;
  // Appended with a null handler; items is rebuilt from getItem(0) and the second append's return.
  grid->appendItem("IDS_TEST_LABEL", kIcon, nullptr, nullptr);
  items = {grid->getItem(0), grid->appendItem(
                                 "IDS_TEST_LABEL", kIcon,
                                 [&](Elm_Object_Item*, Elm_Object_Item*, void*) { ++second; }, nullptr)};
  host->settle();
  const size_t before = clicks.size();
  // The click on the handler-less item runs nothing. The fixture's old lambda is gone with the
  // cleared items, so clicks stays unchanged.
  clickItem(0);  // no handler: nothing runs
  clickItem(1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(clicks.size(), before);
}

TEST_F(GengridTest, LabelStateSignalsReachRealisedAndNewItems) {
  makeGrid(2, [](CLyGengrid* g) {
    // Both are set before prepare, so the items' first realisation already carries the hidden
    // state.
    g->setTextHiding(true);
    g->setTextHidden(true);
  });
  EXPECT_TRUE(signals->received(items[0], Item::kTextHide));
  grid->hideItemText(false);
  host->settle();
  EXPECT_TRUE(signals->received(items[1], Item::kTextDefault));
  grid->hideItemTextWithoutEffect(true);
  host->settle();
  EXPECT_TRUE(signals->received(items[0], Item::kTextHideNow));
  // An item realised now is told the current state.
  signals->clear();
  items.push_back(grid->appendItem("IDS_TEST_LABEL", kIcon, nullptr, nullptr));
  host->settle();
  // The new item is told the hidden state with kTextHide, though the last call was
  // hideItemTextWithoutEffect.
  EXPECT_TRUE(signals->received(items[2], Item::kTextHide));
}

TEST_F(GengridTest, ItemsWithTheScreensOwnDataAndGetters) {
  // The effect list: rows carry their index, the screen draws them.
  std::vector<std::string> asked;
  grid = new CLyGengrid;
  grid->setItemStyle(controls_test::kTestStyle);
  // Elementary frees the string a text getter returns, hence strdup.
  grid->setTextGetter([&](void* data, Evas_Object*, const char* part) {
    asked.push_back(std::string("text ") + part);
    return strdup(("row " + std::to_string(*static_cast<int*>(data))).c_str());
  });
  // The content getter is asked for parts other than kIcon too, as the "elm.swallow.vg_shape"
  // check below shows; it returns null for them.
  grid->setContentGetter([&](void*, Evas_Object* obj, const char* part) -> Evas_Object* {
    asked.push_back(std::string("content ") + part);
    if (strcmp(part, Item::kIcon) != 0) return nullptr;
    Evas_Object* thumbnail = evas_object_rectangle_add(evas_object_evas_get(obj));
    evas_object_color_set(thumbnail, 200, 100, 50, 255);
    return thumbnail;
  });
  ASSERT_TRUE(grid->prepare(host->win(), host->layout()));
  // Sized after prepare, as the building order allows.
  grid->setItemSize(164, 164, 164, 164);
  int rows[2] = {0, 1};
  int clicked = -1;
  // Each row's own int is both the item data the getters read and the click's user data.
  for (int& row : rows)
    items.push_back(grid->appendItem(
        &row,
        [&](Elm_Object_Item*, Elm_Object_Item*, void* userData) { clicked = *static_cast<int*>(userData); },
        &row));
  host->manager().attach(host->layout(), grid, kPart, true);
  host->settle();
  EXPECT_STREQ(edje_object_part_text_get(itemView(items[1]), Item::kText), "row 1");
  Evas_Coord w, h;
  evas_object_geometry_get(itemView(items[1]), nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 164);
  EXPECT_EQ(h, 164);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "content elm.swallow.vg_shape"), asked.end());
  clickItem(1);
  EXPECT_EQ(clicked, 1);

  // Without getters such rows are not read as the grid's own records.
  pictavo::test::LogCapture log;
  grid->setTextGetter(nullptr);
  grid->setContentGetter(nullptr);
  elm_gengrid_realized_items_update(grid->getGengrid());
  host->settle();
  EXPECT_TRUE(log.contains("Invalid param data"));
}

TEST_F(GengridTest, AGridDestroyedBeforeItIsAttachedTakesItsGengridAlong) {
  grid = new CLyGengrid;
  ASSERT_TRUE(grid->prepare(host->win(), host->layout()));
  grid->appendItem("IDS_TEST_LABEL", kIcon, nullptr, nullptr);
  bool deleted = false;
  // The DEL callback proves destroy deletes the gengrid itself, since the grid was never handed to
  // the manager.
  evas_object_event_callback_add(
      grid->getGengrid(), EVAS_CALLBACK_DEL,
      [](void* data, Evas*, Evas_Object*, void*) { *static_cast<bool*>(data) = true; }, &deleted);
  grid->destroy();
  EXPECT_TRUE(deleted);
  // Lets any deferred deletion run before the host goes.
  host->settle();
}

TEST(GengridScrollTest, OverflowingItemsStartAtTheEdgeAndTheSelectedOneIsBroughtInAfterARotation) {
  // One row of option grid items along a 1080 px wide panel.
  ControlsHost host(1080, 200);
  auto* grid = new CLyGengrid;
  grid->setItemStyle(controls_test::kTestStyle);
  grid->setItemSize(172, 166, 166, 160);
  grid->setItemAlign(0.5, 0.5, 0.5, 0.5);
  ASSERT_TRUE(grid->prepare(host.win(), host.layout()));
  std::vector<Elm_Object_Item*> items;
  for (int i = 0; i < 3; ++i) items.push_back(grid->appendItem("", kIcon, nullptr, nullptr));
  host.manager().attach(host.layout(), grid, kPart, true);
  host.settle();
  // The left edge is the centre minus half the 172 px item width.
  auto left = [](Elm_Object_Item* item) {
    int x, y;
    itemCentre(item, &x, &y);
    return x - 172 / 2;
  };
  // Three fit: centred.
  EXPECT_EQ(left(items[0]), (1080 - 3 * 172) / 2);

  for (int i = 3; i < 9; ++i) items.push_back(grid->appendItem("", kIcon, nullptr, nullptr));
  host.settle();
  // Nine items take 1548 px, more than 1080, so the first starts at the left edge.
  EXPECT_EQ(left(items[0]), 0);
  // Scrolling by 1548 - 1080 = 468 puts the last item's right edge at 1080.
  elm_scroller_region_show(grid->getGengrid(), 9 * 172 - 1080, 0, 1080, 200);
  host.settle();
  EXPECT_EQ(left(items[8]) + 172, 1080);

  // After a rotation the selected item is brought back into view.
  grid->select(items[1], true, false);
  host.rotate(0);
  // Right after the rotation the view is still scrolled by 468, so items[1] sits at 172 - 468 =
  // -296. It is then scrolled into view later from the main loop, within 5 seconds.
  EXPECT_LT(left(items[1]), 0);
  EXPECT_TRUE(pictavo::test::runMainLoopUntil([&] { return left(items[1]) >= 0; }, 5.0));
}
