#include "common/CLyAppData.h"

#include <Elementary.h>
#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app-assist/WWindowController.h"
#include "platform/feedback.h"
#include "tests/support/TestSupport.h"

using pictavo::test::ScopedEnv;

namespace {

class CLyAppDataTest : public ::testing::Test {
 protected:
  void SetUp() override { pictavo::test::ensureElm(); }
  void TearDown() override { CLyAppData::destroyInstance(); }
  ScopedEnv mQuiet{"PICTAVO_NO_SOUND", "1"};
};

bool hasThemeExtension() {
  const Eina_List* l;
  void* item;
  EINA_LIST_FOREACH(elm_theme_extension_list_get(nullptr), l, item)
  if (std::string(static_cast<const char*>(item)).find("LyTheme.edj") != std::string::npos) return true;
  return false;
}

int mainRed(const char* code) {
  int r = -1;
  return uxt_theme_get_color(code, &r, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr) == UXT_THEME_ERROR_NONE
             ? r
             : -1;
}

}  // namespace

TEST_F(CLyAppDataTest, ScreenSizeFollowsTheWindowRotationAndRefusesNullOutputs) {
  CLyAppData* data = CLyAppData::getInstance();
  int w = 7, h = 5;
  data->getScreenSize(nullptr, &h);
  data->getScreenSize(&w, nullptr);
  EXPECT_EQ(std::pair(w, h), std::pair(7, 5));
  data->getScreenSize(&w, &h);  // without a window: zero
  EXPECT_EQ(std::pair(w, h), std::pair(0, 0));
  auto* window = new app_assist::WWindowController("pictavo-test");
  ASSERT_TRUE(window->create());
  data->setWindowController(window);
  Evas_Object* win = window->getEvasObj();
  int changes = 0;
  evas_object_smart_callback_add(
      win, "rotation,changed", [](void* count, Evas_Object*, void*) { ++*static_cast<int*>(count); },
      &changes);
  // A desktop window is the screen it fills, and turns with its shape:
  // wider than tall is landscape, square counts as portrait.
  const struct {
    int w, h, rotation;
  } shapes[] = {{600, 900, 0}, {1000, 700, 90}, {1100, 600, 90}, {500, 500, 0}};
  for (const auto& shape : shapes) {
    evas_object_resize(win, shape.w, shape.h);
    EXPECT_EQ(data->getWindowRotation(), shape.rotation) << shape.w << "x" << shape.h;
    data->getScreenSize(&w, &h);
    EXPECT_EQ(std::pair(w, h), std::pair(shape.w, shape.h));
  }
  EXPECT_EQ(changes, 2) << "a turn is reported once";
  // A device rotation, when set, decides; the reported screen is swapped.
  int sw = 0, sh = 0;
  elm_win_screen_size_get(win, nullptr, nullptr, &sw, &sh);
  for (int rotation : {90, 180, 270}) {
    elm_win_rotation_set(win, rotation);
    EXPECT_EQ(data->getWindowRotation(), rotation);
    data->getScreenSize(&w, &h);
    EXPECT_EQ(std::pair(w, h), rotation % 180 ? std::pair(sh, sw) : std::pair(sw, sh)) << rotation;
  }
  window->destroy();
  data->setWindowController(nullptr);
}

// Tables and the theme extension are added once and go with the data, which
// also initialises the feedback each time it is made.
TEST_F(CLyAppDataTest, TablesExtensionAndFeedbackComeAndGoWithTheData) {
  while (feedback_is_initialized()) feedback_deinitialize();
  CLyAppData* data = CLyAppData::getInstance();
  EXPECT_TRUE(feedback_is_initialized());
  EXPECT_EQ(CLyAppData::getInstance(), data);
  data->setThemeExtension();
  data->setThemeExtension();
  Uxt_Theme_Color_Table* colors = data->getColorTable();
  Uxt_Theme_Font_Table* fonts = data->getFontTable();
  ASSERT_TRUE(colors && fonts);
  data->setColorTable();
  data->setFontTable();
  EXPECT_EQ(data->getColorTable(), colors);
  EXPECT_EQ(data->getFontTable(), fonts);
  EXPECT_GE(mainRed("AO013"), 0);
  EXPECT_TRUE(hasThemeExtension());
  // The extension supplies the application layout desktop themes lack.
  Evas_Object* win = pictavo::test::createTestWindow(100, 100);
  EXPECT_TRUE(elm_layout_theme_set(elm_layout_add(win), "layout", "application", "default"));
  evas_object_del(win);
  CLyAppData::destroyInstance();
  EXPECT_FALSE(CLyAppData::hasInstance());
  EXPECT_FALSE(feedback_is_initialized());
  EXPECT_EQ(mainRed("AO013"), -1);
  EXPECT_FALSE(hasThemeExtension());
  CLyAppData::getInstance();
  EXPECT_TRUE(feedback_is_initialized());
}

// Texts show English wherever a language has none of its own: in the C
// locale, in a language without a catalogue, in a locale that is not
// installed, and for an id its catalogue lacks.
TEST_F(CLyAppDataTest, TextsFallBackToEnglish) {
  pictavo::test::TempDir res;
  const std::string resDir = getenv("PICTAVO_RES_DIR");
  ASSERT_EQ(0, system(("mkdir -p '" + res.file("locale/de/LC_MESSAGES") + "' && cp -r '" + resDir +
                       "/locale/en' '" + res.file("locale/") + "'")
                          .c_str()));
  ASSERT_TRUE(
      pictavo::test::writeFileBytes(res.file("de.po"),
                                    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                    "msgid \"IDS_PICTAVO_BUTTON_CANCEL\"\nmsgstr \"Abbrechen\"\n"));
  ASSERT_EQ(0, system(("msgfmt -o '" + res.file("locale/de/LC_MESSAGES/pictavo.mo") + "' '" +
                       res.file("de.po") + "'")
                          .c_str()));
  ScopedEnv resources("PICTAVO_RES_DIR", res.path().c_str());
  ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), language("LANGUAGE", nullptr);
  for (const char* locale : {"C", "C.UTF-8", "fr_FR.UTF-8", "xx_YY", "de_DE.UTF-8"}) {
    ScopedEnv lang("LANG", locale);
    setlocale(LC_MESSAGES, "C");  // a program that never chose a locale
    CLyAppData::getInstance()->setTextDomain();
    EXPECT_STREQ(dgettext("pictavo", "IDS_PICTAVO_BUTTON_DONE"), "Done") << locale;
  }
  EXPECT_STREQ(dgettext("pictavo", "IDS_PICTAVO_BUTTON_CANCEL"), "Abbrechen");
  CLyAppData::setLanguage("fr_FR");  // a change of language at run time
  EXPECT_STREQ(dgettext("pictavo", "IDS_PICTAVO_BUTTON_CANCEL"), "Cancel");
  EXPECT_EQ(std::string(bindtextdomain("pictavo", nullptr)), res.file("locale"));
  setlocale(LC_MESSAGES, "C");
}

TEST_F(CLyAppDataTest, LockSerialisesThreads) {
  CLyAppData* data = CLyAppData::getInstance();
  long counter = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      data->lock();
      if (inside.fetch_add(1) != 0) overlap = true;
      ++counter;
      inside.fetch_sub(1);
      data->unlock();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
  EXPECT_FALSE(overlap);
}
