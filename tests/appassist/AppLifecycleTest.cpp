/*
 * Tests that run a WApp subclass through the platform app loop and check what it reports back.
 * TestApp appends the name of each lifecycle callback to `calls` and lets each test swap in
 * create, control and pause behaviour through std::function fields. Without them, create builds a
 * window with a naviframe and any request exits the loop. runApp builds argv from the argument
 * list and runs the app under a five-second timer. Tests then compare the recorded order and check
 * weak pointers to see what the run destroyed.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app-assist/WApp.h"
#include "app-assist/WAppEventHandler.h"
#include "app-assist/WMenuPopupController.h"
#include "app-assist/WNaviframeController.h"
#include "platform/app_private.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;
using Calls = std::vector<std::string>;

namespace {

class TestApp : public WApp {
 public:
  // Lifecycle callback names in the order the loop raised them; each test compares the whole list.
  Calls calls;
  // When set, its result replaces buildWindow's as onCreate's result; returning false makes run
  // fail, as the failing-create test expects.
  std::function<bool(TestApp&)> create;
  std::function<void(TestApp&, app_control_h, bool)> control;
  std::function<void(TestApp&)> pause;
  // Weak, so a test can see whether terminate ended the base view without keeping it alive.
  WViewControllerWeakPtr naviframe;

  // The usual start: window, naviframe as its base view.
  bool buildWindow() {
    auto* window = new WWindowController("lifecycle");
    auto* nf = new WNaviframeController();
    // Either attach failing makes onCreate return false, so the run ends without a terminate.
    if (!attachWindowController(window) || !window->attachBaseViewController(nf)) return false;
    naviframe = nf->getWeakPtr();
    return true;
  }
  void cleanUp() {
    // Destroys any window the run left attached; the window-closing test does not call it because
    // its window was already deleted.
    if (WWindowController* window = getWindowController()) window->destroy();
  }

 protected:
  bool onCreate() override {
    calls.push_back("create");
    return create ? create(*this) : buildWindow();
  }
  void onTerminate() override { calls.push_back("terminate"); }
  void onPause() override {
    calls.push_back("pause");
    if (pause) pause(*this);
  }
  void onResume() override { calls.push_back("resume"); }
  void onAppControl(app_control_h request, bool firstLaunch) override {
    // Only the launch request comes with firstLaunch true; requests posted later record "control".
    calls.push_back(firstLaunch ? "first-control" : "control");
    if (control)
      control(*this, request, firstLaunch);
    else
      ui_app_exit();
  }
};

// Runs the application; a safety timer ends one that would wait forever.
int runApp(TestApp& app, std::vector<std::string> args) {
  pictavo::test::ensureElm();
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Fails the test and exits if no callback ends the loop, so a hung run cannot block the suite.
  Ecore_Timer* safety = ecore_timer_add(
      5.0,
      [](void*) -> Eina_Bool {
        ADD_FAILURE() << "application did not end by itself";
        ui_app_exit();
        return ECORE_CALLBACK_CANCEL;
      },
      nullptr);
  const int rc = app.run(static_cast<int>(args.size()), argv.data());
  // Removed after the run so it cannot fire during a later test's loop.
  ecore_timer_del(safety);
  return rc;
}

}  // namespace

// The launch request carries the paths; a request posted later is not the first.
TEST(AppLifecycle, RequestsReachTheAppInOrderAndTerminateEndsTheBaseView) {
  TestApp app;
  std::vector<int> lengths;
  app.control = [&](TestApp&, app_control_h request, bool first) {
    char** values = nullptr;
    int length = -1;
    // With four arguments, only the two paths count: the program name and "--verbose" are left
    // out, giving length 2.
    app_control_get_extra_data_array(request, "appcontrol/data/selected", &values, &length);
    for (int i = 0; i < length; ++i) free(values[i]);
    free(values);
    lengths.push_back(length);
    if (first) {
      // Reposting the same request gives a second control call with first false, which exits;
      // hence the lengths {2, 2}.
      EXPECT_TRUE(ui_app_post_app_control(request));
    } else {
      ui_app_exit();
    }
  };
  EXPECT_EQ(runApp(app, {"pictavo", "--verbose", "/photos/a.jpg", "b.png"}), APP_ERROR_NONE);
  EXPECT_EQ(lengths, (std::vector<int>{2, 2}));
  EXPECT_EQ(app.calls, (Calls{"create", "first-control", "control", "terminate"}));
  // Expired after the run because terminate ended the base view.
  EXPECT_TRUE(app.naviframe.expired());
  app.cleanUp();
}

TEST(AppLifecycle, FailedCreateEndsWithoutTerminateAndExitDuringCreateSkipsTheRequest) {
  TestApp failing;
  failing.create = [](TestApp&) { return false; };
  // A false create gives a non-zero result, no terminate, and leaves the loop not running.
  EXPECT_NE(runApp(failing, {"pictavo"}), APP_ERROR_NONE);
  EXPECT_EQ(failing.calls, (Calls{"create"}));
  EXPECT_FALSE(ui_app_is_running());
  TestApp leaving;
  leaving.create = [](TestApp& self) {
    // Exiting inside create skips the launch request, but terminate still follows.
    ui_app_exit();
    return self.buildWindow();
  };
  EXPECT_EQ(runApp(leaving, {"pictavo", "x.jpg"}), APP_ERROR_NONE);
  EXPECT_EQ(leaving.calls, (Calls{"create", "terminate"}));
  leaving.cleanUp();
}

TEST(AppLifecycle, HidingTheWindowPausesOnceAndClosesTheMenuFirst) {
  TestApp app;
  WViewControllerWeakPtr menu;
  bool menuOpenAtPause = true, iconifyPaused = false;
  app.control = [&](TestApp& self, app_control_h, bool) {
    Evas_Object* win = self.getWindowController()->getEvasObj();
    auto* m = new WMenuPopupController();
    ASSERT_TRUE(m->createMenu(win, self.getWindowController()->getBaseLayout()));
    m->appendItem("item", [] {});
    m->showMenu();
    menu = m->getWeakPtr();
    evas_object_hide(win);
    // Hide and show give one pause/resume pair, and iconified and normal give the second pair in
    // the expected list.
    evas_object_hide(win);  // already paused: no second pause
    evas_object_show(win);
    // The buffer engine has no window manager: its notifications are raised by hand.
    elm_win_iconified_set(win, EINA_TRUE);
    evas_object_smart_callback_call(win, "iconified", nullptr);
    iconifyPaused = ui_app_is_paused();
    elm_win_iconified_set(win, EINA_FALSE);
    evas_object_smart_callback_call(win, "normal", nullptr);
    EXPECT_FALSE(ui_app_is_paused());
    ui_app_exit();
  };
  // Records whether a menu was still open when pause arrived; the test expects it already closed.
  app.pause = [&](TestApp&) { menuOpenAtPause = WMenuPopupController::getCurrentMenu() != nullptr; };
  EXPECT_EQ(runApp(app, {"pictavo"}), APP_ERROR_NONE);
  EXPECT_FALSE(menuOpenAtPause);
  EXPECT_TRUE(menu.expired() && iconifyPaused);
  EXPECT_EQ(app.calls, (Calls{"create", "first-control", "pause", "resume", "pause", "resume", "terminate"}));
  app.cleanUp();
}

TEST(AppLifecycle, SignalsRaiseLanguageAndLowMemoryEvents) {
  TestApp app;
  WAppEventHandler language, lowMemory;
  std::string lang;
  int lows = 0;
  app.create = [&](TestApp& self) {
    language.addEventHandler(
        APP_EVENT_LANGUAGE_CHANGED,
        [&](app_event_info_h info, void*) {
          char* value = nullptr;
          EXPECT_EQ(app_event_get_language(info, &value), APP_ERROR_NONE);
          lang = value ? value : "";
          free(value);
        },
        nullptr);
    lowMemory.addEventHandler(
        APP_EVENT_LOW_MEMORY,
        [&](app_event_info_h info, void* data) {
          app_event_low_memory_status_e status;
          EXPECT_EQ(app_event_get_low_memory_status(info, &status), APP_ERROR_NONE);
          // Counts only when the registered data pointer arrives unchanged.
          lows += data == &lows;
        },
        &lows);
    return self.buildWindow();
  };
  app.control = [&](TestApp&, app_control_h, bool) {
    setenv("LANGUAGE", "fr_FR.UTF-8", 1);
    raise(SIGUSR1);
    raise(SIGUSR2);
    // Static because the timer callback is a captureless lambda passed as a plain function
    // pointer, so it reaches the check only through this.
    static std::function<bool()> done;
    done = [&] { return !lang.empty() && lows > 0; };
    ecore_timer_add(
        0.01,
        [](void*) -> Eina_Bool {
          if (!done()) return ECORE_CALLBACK_RENEW;
          ui_app_exit();
          return ECORE_CALLBACK_CANCEL;
        },
        nullptr);
  };
  EXPECT_EQ(runApp(app, {"pictavo"}), APP_ERROR_NONE);
  unsetenv("LANGUAGE");
  // The ".UTF-8" suffix of LANGUAGE is expected to be dropped from the reported language.
  EXPECT_EQ(lang, "fr_FR");
  EXPECT_EQ(lows, 1);
  app.cleanUp();
}

TEST(AppLifecycle, EventHandlerRegisteredTwiceHoldsOneRegistrationAndMayRemoveItself) {
  WAppEventHandler handler;
  int first = 0, second = 0;
  EXPECT_TRUE(handler.addEventHandler(
      APP_EVENT_LOW_MEMORY, [&](app_event_info_h, void*) { ++first; }, nullptr));
  EXPECT_TRUE(handler.addEventHandler(
      APP_EVENT_LOW_MEMORY, [&](app_event_info_h, void*) { ++second; }, nullptr));
  // Only the second handler counts, since the second registration replaced the first.
  ui_app_raise_event(APP_EVENT_LOW_MEMORY, nullptr);
  // A language event reaches neither low-memory handler.
  ui_app_raise_event(APP_EVENT_LANGUAGE_CHANGED, "de_DE");
  EXPECT_EQ(std::pair(first, second), std::pair(0, 1));
  handler.removeEventHandler();
  EXPECT_FALSE(handler.isRegistered());
  ui_app_raise_event(APP_EVENT_LOW_MEMORY, nullptr);
  EXPECT_EQ(second, 1);

  auto* selfRemoving = new WAppEventHandler();
  int calls = 0;
  selfRemoving->addEventHandler(
      APP_EVENT_LOW_MEMORY,
      [&](app_event_info_h, void*) {
        ++calls;
        // The handler deletes its own object, so the second raise finds no registration and calls
        // stays 1.
        delete selfRemoving;
      },
      nullptr);
  ui_app_raise_event(APP_EVENT_LOW_MEMORY, nullptr);
  ui_app_raise_event(APP_EVENT_LOW_MEMORY, nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(AppLifecycle, WindowClosedWhileRunningAndSecondWindowOrLoopRefused) {
  TestApp app;
  bool asserted = false;
  int nested = APP_ERROR_NONE;
  app.control = [&](TestApp& self, app_control_h, bool) {
    try {
      // A second window trips an assertion, which test support raises as AssertionFired.
      self.attachWindowController(new WWindowController("second"));
    } catch (const pictavo::test::AssertionFired&) {
      asserted = true;
    }
    ui_app_lifecycle_callback_s callbacks{};
    // A loop started inside the running one is refused with APP_ERROR_ALREADY_RUNNING.
    nested = ui_app_main(0, nullptr, &callbacks, nullptr);
    // Closing the window deletes its controller; terminate must not reach it.
    evas_object_del(self.getWindowController()->getEvasObj());
    EXPECT_EQ(self.getWindowController(), nullptr);
    ui_app_exit();
  };
  EXPECT_EQ(runApp(app, {"pictavo"}), APP_ERROR_NONE);
  EXPECT_TRUE(asserted);
  EXPECT_EQ(nested, APP_ERROR_ALREADY_RUNNING);
  // Terminate still comes last even though the window controller was already gone.
  EXPECT_EQ(app.calls.back(), "terminate");
  EXPECT_TRUE(app.naviframe.expired());
}
