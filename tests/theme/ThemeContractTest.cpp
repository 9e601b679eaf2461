// Code and theme must not drift apart: every file, group, part and style the
// code names (common/CLyThemeNames.h) is in the compiled theme, every signal
// the code sends is answered by a program of the right group, the signals
// the theme sends are sent, and no code under control/, view/ or app-entry/
// sends a signal the names header does not hold.

#include <gtest/gtest.h>

#include <set>

#include "common/CLyThemeNames.h"
#include "tests/support/TestSupport.h"
#include "tests/theme/ThemeTestSupport.h"

using namespace pictavo::theme_test;
namespace T = LyTheme;

namespace {

struct GroupContract {
  const char* file;
  const char* group;
  std::vector<const char*> parts;
  std::vector<const char*> signalsIn;  // sent by the code, source "elm"
};

const std::vector<GroupContract>& contracts() {
  static const std::vector<GroupContract> all = {
      {T::File::kBase,
       T::Group::kBase,
       {T::Base::kLeftBtn, T::Base::kRightBtn, T::Base::kCtrlbar, T::Base::kGrid, T::Base::kGesture,
        T::Base::kGengridOptions, T::Base::kBorderOptions, T::Base::kColorPicker, T::Base::kEditView},
       {T::Base::kToolbarRestore, T::Base::kToolbarBottom, T::Base::kToolbarTitleOutside,
        T::Base::kToolbarTitleInside, T::Base::kOrient0, T::Base::kOrient90, T::Base::kGengridShow,
        T::Base::kGengridShowEffect, T::Base::kGengridHide, T::Base::kGengridHideEffect,
        T::Base::kGengridLandscape, T::Base::kGengridLandscapeNoScroll, T::Base::kBorderShow,
        T::Base::kBorderShowEffect, T::Base::kBorderHide, T::Base::kBorderHideEffect,
        T::Base::kColorPickerShow, T::Base::kColorPickerHide}},
      {T::File::kTitle,
       T::Group::kTitleButton,
       {T::Title::kPrevBtn, T::Title::kRightBtn, T::Title::kLeftBtn},
       {}},
      {T::File::kEdit,
       T::Group::kEdit,
       {T::Edit::kLeftBtn, T::Edit::kRightBtn, T::Edit::kGrid, T::Edit::kGesture, T::Edit::kGengridOptions,
        T::Edit::kSlider},
       {T::Edit::kGengridShow, T::Edit::kGengridHide, T::Edit::kSliderShow, T::Edit::kSliderHide,
        T::Edit::kTitleShow, T::Edit::kTitleHide, T::Edit::kOrient0, T::Edit::kOrient90}},
      {T::File::kHover, T::Group::kHover, {T::Hover::kContent, T::Hover::kHover}, {}},
      {T::File::kBorder,
       T::Group::kBorder,
       {T::Border::kSlider1, T::Border::kSubtitle1, T::Border::kSlider2, T::Border::kSubtitle2,
        T::Border::kBgText, T::Border::kColorIcon},
       {}},
      {T::File::kDefaultView, T::Group::kDefaultView, {}, {}},
      {T::File::kDefaultView, T::Group::kApplication, {}, {}},
  };
  return all;
}

const std::vector<const char*> kItemSignals = {
    T::Item::kPressed,     T::Item::kReleased,   T::Item::kSelect,   T::Item::kSelectNoSound,
    T::Item::kUnselect,    T::Item::kDisabled,   T::Item::kTextHide, T::Item::kTextDefault,
    T::Item::kTextHideNow, T::Item::kTextShowNow};

// The theme group that gives a widget its style, as elementary names it.
std::string itemGroup(const char* style) {
  return std::string("elm/gengrid/item/") + style + "/default";
}

class ThemeContractTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pictavo::test::ensureElm();
    elm_theme_extension_add(nullptr, resPath(T::File::kTheme).c_str());
    elm_theme_overlay_add(nullptr, resPath(T::File::kThemeOverlay).c_str());
  }
  static void TearDownTestSuite() {
    elm_theme_extension_del(nullptr, resPath(T::File::kTheme).c_str());
    elm_theme_overlay_del(nullptr, resPath(T::File::kThemeOverlay).c_str());
  }
  // The file elementary takes a group from: overlay, default theme, extension.
  static std::string themeFileOf(const std::string& group) {
    const char* path = elm_theme_group_path_find(nullptr, group.c_str());
    return path ? path : "";
  }
};

}  // namespace

TEST_F(ThemeContractTest, LayoutGroupsHoldTheirPartsAndAnswerTheirSignals) {
  for (const GroupContract& c : contracts()) {
    SCOPED_TRACE(c.group);
    EdjeGroup group(resPath(c.file), c.group);
    ASSERT_TRUE(group.loaded()) << c.file;
    for (const char* part : c.parts) EXPECT_TRUE(group.hasPart(part)) << part;
    for (const char* signal : c.signalsIn) EXPECT_TRUE(group.handles(signal, T::kSourceElm)) << signal;
  }
  // The signals the theme sends to the code.
  EXPECT_TRUE(EdjeGroup(resPath(T::File::kBase), T::Group::kBase)
                  .emits(T::Base::kToolbarBottomSet, T::kSourceCollage));
  EXPECT_TRUE(EdjeGroup(resPath(T::File::kBorder), T::Group::kBorder)
                  .emits(T::Border::kColorClick, T::kSourceCollage));
}

TEST_F(ThemeContractTest, EveryStyleComesFromPictavosTheme) {
  const std::string extension = resPath(T::File::kTheme);
  const std::string overlay = resPath(T::File::kThemeOverlay);
  for (const char* style : {T::Style::kToolbar, T::Style::kToolbarLand, T::Style::kLayout,
                            T::Style::kLayout3ea, T::Style::kLayout3eaLand, T::Style::kEffect}) {
    SCOPED_TRACE(style);
    ASSERT_EQ(themeFileOf(itemGroup(style)), extension);
    EdjeGroup item(extension, itemGroup(style));
    for (const char* part : {T::Item::kText, T::Item::kIcon, T::Item::kVgShape})
      EXPECT_TRUE(item.hasPart(part)) << part;
    for (const char* signal : kItemSignals) EXPECT_TRUE(item.handles(signal, T::kSourceElm)) << signal;
    // Re-enabling after "elm,state,disabled" must be answered too.
    EXPECT_TRUE(item.handles("elm,state,enabled", T::kSourceElm));
  }
  for (const char* style : {T::Style::kSlider, T::Style::kSliderExtend}) {
    for (const char* dir : {"horizontal", "vertical"}) {
      EXPECT_EQ(themeFileOf(std::string("elm/slider/") + dir + "/" + style), extension) << dir << style;
      EXPECT_EQ(themeFileOf(std::string("elm/slider/") + dir + "/popup/" + style), extension) << dir << style;
    }
  }
  for (const char* style : {T::Style::kTitleRightButton, T::Style::kTitleLeftButton, T::Style::kMoreButton,
                            T::Style::kFloatingButton, T::Style::kPopupButton, T::Style::kPopupActionButton})
    EXPECT_EQ(themeFileOf(std::string("elm/button/base/") + style), extension) << style;
  // Every group of the popups' style: a missing one would fall back to a
  // group of another shape.
  const std::string popup = std::string("popup/") + T::Style::kPopup;
  for (const std::string& group :
       {"elm/popup/base/" + std::string(T::Style::kPopup), "elm/popup/content/" + popup,
        "elm/popup/buttons1/" + popup, "elm/popup/buttons2/" + popup, "elm/popup/buttons3/" + popup,
        "elm/label/base/" + popup, "elm/notify/bottom/" + popup, "elm/notify/block_events/" + popup,
        // the more menu's style, which the view framework asks for
        std::string("elm/ctxpopup/base/more/default"), std::string("elm/ctxpopup/bg/more/default"),
        std::string("elm/ctxpopup/arrow/more/default"), std::string("elm/list/item/more/default"),
        std::string("elm/list/item_odd/more/default")})
    EXPECT_EQ(themeFileOf(group), extension) << group;
  // The default theme has its own back button: only the overlay replaces it.
  EXPECT_EQ(themeFileOf(std::string("elm/button/base/") + T::Style::kBackButton), overlay);
  EXPECT_EQ(themeFileOf(T::Page::kGroup), overlay);
  EXPECT_TRUE(EdjeGroup(overlay, T::Page::kGroup).hasPart(T::Page::kMoreBtn));

  const std::string palette = std::string("elm/colorselector/item/") + T::Style::kColorPlane;
  ASSERT_EQ(themeFileOf(palette), extension);
  EdjeGroup item(extension, palette);
  EXPECT_TRUE(item.handles(T::Palette::kSelected, T::kSourceElm));
  EXPECT_TRUE(item.handles(T::Palette::kCustomShow, T::kSourceElm));
  EXPECT_EQ(themeFileOf(std::string("elm/colorselector/palette/") + T::Style::kColorPlane), extension);
}

TEST_F(ThemeContractTest, TitleButtonsUseTheColourClassesTheCodeReplaces) {
  // Save / Apply take the accent through "B043" -> "AO013": their text must
  // be drawn in "B043", else the replacement does nothing.
  Evas_Object* win = pictavo::test::createTestWindow(200, 100);
  Evas_Object* button = elm_button_add(win);
  elm_object_style_set(button, T::Style::kTitleRightButton);
  elm_object_text_set(button, "Save");
  Evas_Object* edje = elm_layout_edje_get(button);
  ASSERT_NE(edje, nullptr);
  edje_object_color_class_set(edje, T::ColorClass::kTitleText, 1, 2, 3, 255, 0, 0, 0, 0, 0, 0, 0, 0);
  const Evas_Object* text = edje_object_part_object_get(edje, "elm.text");
  ASSERT_NE(text, nullptr);
  edje_object_calc_force(edje);
  int r = 0, g = 0, b = 0, a = 0;
  evas_object_color_get(text, &r, &g, &b, &a);
  EXPECT_EQ((r << 16) | (g << 8) | b, (1 << 16) | (2 << 8) | 3);
  evas_object_del(win);
}

TEST_F(ThemeContractTest, CodeSendsOnlySignalsTheNamesHeaderHolds) {
  // Every quoted text of the names header.
  std::set<std::string> names;
  const auto header = sourceFiles("common", {"CLyThemeNames.h"});
  ASSERT_EQ(header.size(), 1u);
  for (const std::string& name : matchesOf(header[0].text, "\"([^\"]*)\"", 1)) names.insert(name);
  // A signal literal passed to an emit or a signal callback registration.
  const char* call =
      "(signal_emit|signal_callback_add|signal_callback_del)[[:space:]]*\\([^;\"]*\"([^\"]*)\"";
  std::vector<std::string> strays;
  for (const char* folder : {"control", "view", "app-entry"}) {
    for (const SourceFile& file : sourceFiles(folder, {".cpp", ".h"})) {
      for (const std::string& literal : matchesOf(file.text, call, 2))
        if (!literal.empty() && !names.count(literal)) strays.push_back(file.path + ": \"" + literal + "\"");
    }
  }
  EXPECT_TRUE(strays.empty()) << ::testing::PrintToString(strays);
}
