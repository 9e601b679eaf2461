/*
 * Exercises CLyColorSelector inside a ControlsHost. The fixture's open() builds the selector with
 * an initial RGBA and records every palette-handler call in chosen. It runs an optional configure
 * step before attaching the selector to the host layout, then settles. Palette items are read back
 * in list order, so tests can compare them by position with the widget's default palette, the
 * colour handed to the handler and the result of getColor. The last test drives the more key, back
 * key and close-options event and checks the selector's lifetime through a weak pointer.
 */
#include <gtest/gtest.h>

#include <Edje.h>
#include <Elementary.h>

#include <memory>
#include <vector>

#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "control/CLyColorSelector.h"
#include "tests/controls/ControlsHost.h"

using controls_test::ControlsHost;
using controls_test::kPart;

namespace {

// Returns the item colour as {r, g, b, a}, the same shape as the entries in chosen, so the two
// compare directly.
std::vector<int> colorOf(Elm_Object_Item* item) {
  int r = 0, g = 0, b = 0, a = 0;
  elm_colorselector_palette_item_color_get(item, &r, &g, &b, &a);
  return {r, g, b, a};
}

class ColorSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override { host = std::make_unique<ControlsHost>(); }

  // configure runs before attach, so handlers installed there are in place when the manager takes
  // the selector.
  CLyColorSelector* open(const std::vector<int>& rgba,
                         const std::function<void(CLyColorSelector*)>& configure = {}) {
    // The fixture never deletes the selector. The last test sees it destroyed through the manager
    // once the back key lets it go.
    selector = new CLyColorSelector(rgba[0], rgba[1], rgba[2], rgba[3]);
    selector->setPaletteHandler([this](int r, int g, int b, int a) { chosen.push_back({r, g, b, a}); });
    if (configure) configure(selector);
    host->manager().attach(host->layout(), selector, kPart, true);
    host->settle();
    return selector;
  }

  // Items come in the widget's list order, so index 1 here matches index 1 of a fresh selector's
  // default palette.
  std::vector<Elm_Object_Item*> palette() {
    std::vector<Elm_Object_Item*> items;
    const Eina_List* l;
    void* data;
    EINA_LIST_FOREACH(elm_colorselector_palette_items_get(selector->getEvasObj()), l, data)
    items.push_back(static_cast<Elm_Object_Item*>(data));
    return items;
  }

  std::unique_ptr<ControlsHost> host;
  CLyColorSelector* selector = nullptr;
  std::vector<std::vector<int>> chosen;
};

}  // namespace

TEST_F(ColorSelectorTest, ThePaletteItemOfTheCurrentColourIsSelected) {
  // The default palette, read from a selector of its own.
  Evas_Object* probe = elm_colorselector_add(host->layout());
  const Eina_List* items = elm_colorselector_palette_items_get(probe);
  ASSERT_GE(eina_list_count(items), 3u);
  // The second item is used rather than the first, so a selector that simply selects its first
  // item would fail.
  const std::vector<int> second = colorOf(static_cast<Elm_Object_Item*>(eina_list_nth(items, 1)));
  evas_object_del(probe);

  open(second);
  auto items2 = palette();
  EXPECT_EQ(elm_colorselector_palette_selected_item_get(selector->getEvasObj()), items2[1]);
}

TEST_F(ColorSelectorTest, AColourOutsideThePaletteIsShownOnTheLastItem) {
  open({1, 2, 3, 255});
  auto items = palette();
  ASSERT_FALSE(items.empty());
  Elm_Object_Item* last = items.back();
  EXPECT_EQ(elm_colorselector_palette_selected_item_get(selector->getEvasObj()), last);
  EXPECT_EQ(colorOf(last), (std::vector<int>{1, 2, 3, 255}));
  // Setting the initial colour does not call the palette handler, even though the colour is
  // written into the last item.
  EXPECT_TRUE(chosen.empty());
}

TEST_F(ColorSelectorTest, TouchingAPaletteItemChoosesItsColour) {
  open({1, 2, 3, 255});
  auto items = palette();
  Elm_Object_Item* first = items.front();
  // The tracking object follows the item's geometry. It is released right after its centre has
  // been read.
  Evas_Object* track = elm_object_item_track(first);
  ASSERT_NE(track, nullptr);
  Evas_Coord x, y, w, h;
  evas_object_geometry_get(track, &x, &y, &w, &h);
  elm_object_item_untrack(first);
  host->click(x + w / 2, y + h / 2);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], colorOf(first));
  int r, g, b, a;
  selector->getColor(&r, &g, &b, &a);
  EXPECT_EQ((std::vector<int>{r, g, b, a}), colorOf(first));
}

// Menu calls the more-key handler, which keeps the selector. The first Escape is kept by the
// back-key handler. The close-options event reaches the close handler. Once keep is false, Escape
// destroys the selector and empties the layout part.
TEST_F(ColorSelectorTest, BackKeyProtocolMoreKeyAndCloseOptions) {
  bool keep = true;
  int mores = 0;
  int closes = 0;
  open({1, 2, 3, 255}, [&](CLyColorSelector* s) {
    s->setMoreKeyHandler([&](bool* destroy) {
      ++mores;
      *destroy = false;
    });
    s->setCloseHandler([&](const CLyEvent&) { ++closes; });
  });
  // Set once the selector is up, as a screen may.
  selector->setBackKeyHandler([&](bool* destroy) {
    if (keep) *destroy = false;
  });
  // The weak pointer shows destruction without keeping the selector alive.
  auto alive = selector->getWeakPtr();
  host->pressKey("Menu");
  host->pressKey("Escape");
  EXPECT_EQ(mores, 1);
  EXPECT_FALSE(alive.expired());
  host->manager().notify(CLyEvent(CLyEvent::CLOSE_OPTIONS));
  EXPECT_EQ(closes, 1);
  keep = false;
  host->pressKey("Escape");
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(elm_object_part_content_get(host->layout(), kPart), nullptr);
}
