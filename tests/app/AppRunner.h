#pragma once
// Runs the whole application on the buffer engine through its own launch
// path (the command line becomes the launch request) and lets a test act on
// it from the main loop, with real input fed to the window's canvas.

#include <Ecore.h>
#include <Elementary.h>

#include <functional>
#include <string>
#include <vector>

#include "app-assist/WWindowController.h"
#include "app-entry/CLyApp.h"
#include "tests/support/TestSupport.h"

namespace pictavo::test {

class TestApp : public CLyApp {
 public:
  std::function<void()> afterCreate;
  Evas_Object* window() const {
    return getWindowController() ? getWindowController()->getEvasObj() : nullptr;
  }
  Evas* evas() const { return window() ? evas_object_evas_get(window()) : nullptr; }

 protected:
  bool onCreate() override {
    bool ok = CLyApp::onCreate();
    if (afterCreate) afterCreate();
    return ok;
  }
};

// Starts the app with `args` as its command line; `body` runs on the main
// loop once the app is created (it may spin the loop and must not return
// before it is done). The app then ends unless `body` ended it. Returns the
// app's result.
inline int runApp(const std::vector<std::string>& args, const std::function<void(TestApp&)>& body) {
  TestApp app;
  struct Ctx {
    TestApp* app;
    const std::function<void(TestApp&)>* body;
    Ecore_Timer* timer;
  } ctx{&app, &body, nullptr};
  app.afterCreate = [&ctx] {
    ctx.timer = ecore_timer_add(
        0.0,
        [](void* data) {
          auto* c = static_cast<Ctx*>(data);
          // Frozen, it does not fire again while the body spins the loop.
          ecore_timer_freeze(c->timer);
          (*c->body)(*c->app);
          ui_app_exit();
          return ECORE_CALLBACK_CANCEL;
        },
        &ctx);
  };
  std::vector<std::string> copy{"pictavo"};
  copy.insert(copy.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  return app.run((int)copy.size(), argv.data());
}

// Real pointer input on the app's canvas, with the loop running in between
// as it would between a finger's events.
struct Pointer {
  Evas* evas;
  unsigned int now() const { return (unsigned int)(ecore_time_get() * 1000.0); }
  void down(int x, int y) {
    evas_event_feed_mouse_move(evas, x, y, now(), nullptr);
    evas_event_feed_mouse_down(evas, 1, EVAS_BUTTON_NONE, now(), nullptr);
  }
  void move(int x, int y) { evas_event_feed_mouse_move(evas, x, y, now(), nullptr); }
  void up(int x, int y) {
    evas_event_feed_mouse_move(evas, x, y, now(), nullptr);
    evas_event_feed_mouse_up(evas, 1, EVAS_BUTTON_NONE, now(), nullptr);
  }
  void tap(int x, int y) {
    down(x, y);
    runMainLoop(0.05);
    up(x, y);
    runMainLoop(0.4);  // past the double-tap window
  }
  // Press, hold past the long-press time, slide to the target, release.
  void longPressDrag(int x0, int y0, int x1, int y1, double hold = 1.6) {
    down(x0, y0);
    runMainLoop(hold);
    for (int i = 1; i <= 10; ++i) {
      move(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
      runMainLoop(0.03);
    }
    up(x1, y1);
    runMainLoop(0.8);
  }
  void key(const char* keyname) {
    evas_event_feed_key_down(evas, keyname, keyname, nullptr, nullptr, now(), nullptr);
    evas_event_feed_key_up(evas, keyname, keyname, nullptr, nullptr, now(), nullptr);
    runMainLoop(0.1);
  }
};

}  // namespace pictavo::test
