#include "common/CLyEflHelp.h"

#include <Elementary.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "tests/support/TestSupport.h"

// A layout from an edje group is made hidden and expanding; a missing group
// or file gives none and leaves nothing behind. The default application
// layout is shown and has the content part every screen swallows into.
TEST(CLyEflHelpTest, LayoutsFromAnEdjeGroupOrTheApplicationTheme) {
  Evas_Object* win = pictavo::test::createTestWindow(200, 200);
  char* edj = CLyUtil::getEdjPath(LyTheme::File::kBorder);
  ASSERT_NE(edj, nullptr);
  Evas_Object* layout = CLyEflHelp::createLayout(win, edj, LyTheme::Group::kBorder, "border");
  ASSERT_NE(layout, nullptr);
  EXPECT_STREQ(evas_object_name_get(layout), "border");
  EXPECT_FALSE(evas_object_visible_get(layout)) << "the caller shows it";
  double wx = 0, wy = 0, ax = 0, ay = 0;
  evas_object_size_hint_weight_get(layout, &wx, &wy);
  evas_object_size_hint_align_get(layout, &ax, &ay);
  EXPECT_EQ(std::tuple(wx, wy, ax, ay),
            std::tuple(EVAS_HINT_EXPAND, EVAS_HINT_EXPAND, EVAS_HINT_FILL, EVAS_HINT_FILL));
  EXPECT_EQ(CLyEflHelp::createLayout(win, edj, "no/such/group", "x"), nullptr);
  EXPECT_EQ(evas_object_name_find(evas_object_evas_get(win), "x"), nullptr);
  EXPECT_EQ(CLyEflHelp::createLayout(win, "/no/such/file.edj", LyTheme::Group::kBorder, "y"), nullptr);
  free(edj);
  Evas_Object* app = CLyEflHelp::createLayout(win, "app-layout");
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(evas_object_visible_get(app));
  EXPECT_STREQ(evas_object_name_get(app), "app-layout");
  Evas_Object* rect = evas_object_rectangle_add(evas_object_evas_get(win));
  EXPECT_TRUE(elm_layout_content_set(app, "elm.swallow.content", rect));
  EXPECT_EQ(elm_layout_content_get(app, "elm.swallow.content"), rect);
  evas_object_del(win);
}
