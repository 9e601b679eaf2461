// A language change on the desktop (SIGUSR1, the language read from
// $LANGUAGE) reaches the running application and re-translates the texts on
// screen: a theme label and a title button set as translatable texts.

#include <Elementary.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app-assist/WWindowController.h"
#include "app-entry/CLyApp.h"
#include "common/CLyThemeNames.h"
#include "tests/support/TestSupport.h"
#include "tests/theme/ThemeTestSupport.h"

using namespace pictavo::theme_test;
namespace T = LyTheme;

namespace {

// Runs the base onCreate first, so the window controller exists, then lets the test schedule its
// steps; the base class's result is passed on unchanged.
class TestApp : public CLyApp {
 public:
  std::function<void()> afterCreate;

 protected:
  bool onCreate() override {
    bool ok = CLyApp::onCreate();
    if (afterCreate) afterCreate();
    return ok;
  }
};

// A chain of one-shot timers. Each step runs and then arms the next with that step's delay, so
// {0.1, 0.3, 0.0} runs the steps at about 0.1 s, 0.4 s and right after. The list must not be
// empty.
struct Steps {
  std::vector<std::pair<double, std::function<void()>>> list;
  size_t next = 0;
  static Eina_Bool tick(void* data) {
    auto* self = static_cast<Steps*>(data);
    self->list[self->next++].second();
    if (self->next < self->list.size()) ecore_timer_add(self->list[self->next].first, tick, self);
    return ECORE_CALLBACK_CANCEL;
  }
};

}  // namespace

TEST(LanguageChangeTest, SigusrOneRetranslatesVisibleTexts) {
  pictavo::test::ensureElm();
  setenv("LANG", "C.UTF-8", 1);
  setenv("LANGUAGE", "en", 1);
  // An empty locale name makes the C library take LANG from the environment.
  setlocale(LC_ALL, "");
  TestApp app;
  Evas_Object* panel = nullptr;
  Evas_Object* save = nullptr;
  std::vector<std::string> seen;
  // Each call appends two texts, panel then button, so the two calls give the four entries checked
  // at the end.
  auto look = [&] {
    seen.push_back(elm_object_part_text_get(panel, T::Border::kSubtitle1));
    seen.push_back(elm_object_text_get(save));
  };
  Steps steps;
  steps.list = {
      {0.1,
       [&] {
         Evas_Object* win = app.getWindowController()->getEvasObj();
         elm_language_set("en");
         panel = elm_layout_add(win);
         ASSERT_TRUE(elm_layout_file_set(panel, resPath(T::File::kBorder).c_str(), T::Group::kBorder));
         elm_object_domain_translatable_part_text_set(panel, T::Border::kSubtitle1, "pictavo",
                                                      "IDS_KARVO_HEADER_ROUNDNESS_M_PHOTO");
         evas_object_show(panel);
         save = elm_button_add(panel);
         elm_object_style_set(save, T::Style::kTitleRightButton);
         elm_object_domain_translatable_text_set(save, "pictavo", "IDS_IMGE_ACBUTTON_SAVE");
         evas_object_show(save);
         look();
         // LANGUAGE is changed before the signal, so whatever reacts to SIGUSR1 reads "ko". The
         // 0.3 s step gives the main loop time to re-translate.
         setenv("LANGUAGE", "ko", 1);
         raise(SIGUSR1);
       }},
      {0.3, [&] { look(); }},
      {0.0, [] { ui_app_exit(); }}};
  app.afterCreate = [&] { ecore_timer_add(steps.list[0].first, Steps::tick, &steps); };
  EXPECT_EQ(app.run(0, nullptr), 0);
  // Restores English for later tests in the same program.
  setenv("LANGUAGE", "en", 1);
  // A failed ASSERT inside the first step only leaves that lambda, so its texts may be missing;
  // this catches it.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "Roundness");
  EXPECT_EQ(seen[1], "Save");
  EXPECT_EQ(seen[2], "둥글기");
  EXPECT_EQ(seen[3], "저장");
}
