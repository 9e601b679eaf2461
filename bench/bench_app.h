#pragma once
// The whole app on the buffer engine for the screen benchmarks: sample
// photos made by bench_make_samples, the app started on them through its own
// launch path, a window of the phone's size and scale, and fed taps.

#include <Ecore.h>
#include <Ecore_Evas.h>
#include <Elementary.h>
#include <libgen.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app-assist/WWindowController.h"
#include "app-entry/CLyApp.h"
#include "control/CLyGengrid.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "view/CLyMainView.h"

namespace bench_app {

inline double wallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double cpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline void printRow(const char* name, const std::vector<double>& wall, const std::vector<double>& cpu,
                     double target) {
  const double med = median(wall);
  printf("%-22s %8.3f %8.3f %8.3f   %8.3f   target %.0f%s\n", name,
         *std::min_element(wall.begin(), wall.end()), med, *std::max_element(wall.begin(), wall.end()),
         median(cpu), target, med <= target ? "" : "   (wall median over target)");
  fflush(stdout);
}

// Whole main-loop iterations (idlers included) until `done` or the timeout.
inline bool pump(const std::function<bool()>& done, double seconds) {
  Ecore_Timer* wake = ecore_timer_add(
      0.001, [](void*) { return static_cast<Eina_Bool>(ECORE_CALLBACK_RENEW); }, nullptr);
  const double end = ecore_time_get() + seconds;
  bool finished = done();
  while (!finished && ecore_time_get() < end) {
    ecore_main_loop_iterate_may_block(1);
    finished = done();
  }
  ecore_timer_del(wake);
  return finished;
}
inline void pumpFor(double seconds) {
  pump([] { return false; }, seconds);
}

// Writes `count` sample photos of `size` ("WxH") with bench_make_samples,
// found beside this program; returns their paths.
inline std::vector<std::string> makePhotos(const char* argv0, const std::string& dir, int count,
                                           const char* size) {
  std::vector<char> self(argv0, argv0 + strlen(argv0) + 1);
  const std::string tool = std::string(dirname(self.data())) + "/bench_make_samples";
  const std::string command =
      tool + " '" + dir + "' --count " + std::to_string(count) + " --size " + size + " --noise 2";
  std::vector<std::string> paths;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return paths;
  char line[4096];
  while (fgets(line, sizeof line, out)) {
    std::string path(line);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (!path.empty()) paths.push_back(path);
  }
  pclose(out);
  return paths;
}

class App : public CLyApp {
 public:
  std::function<void()> afterCreate;
  Evas_Object* window() const {
    return getWindowController() ? getWindowController()->getEvasObj() : nullptr;
  }
  Evas* evas() const { return window() ? evas_object_evas_get(window()) : nullptr; }
  Ecore_Evas* ecoreEvas() const { return ecore_evas_ecore_evas_get(evas()); }

 protected:
  bool onCreate() override {
    const bool ok = CLyApp::onCreate();
    if (afterCreate) afterCreate();
    return ok;
  }
};

// Runs the app on `photos` at a phone's screen (width x height, scale 2.6)
// on the buffer engine; `body` runs on the main loop once the collage shows
// its photos. Returns false when the photos did not come.
inline bool run(const std::vector<std::string>& photos, int width, int height,
                const std::function<void(App&, CLyMainView*)>& body) {
  setenv("ELM_ENGINE", "buffer", 1);
  setenv("ELM_SCALE", "2.6", 1);
  // The buffer engine's render thread may draw into a canvas being resized.
  setenv("ECORE_EVAS_FORCE_SYNC_RENDER", "1", 0);
  setenv("ECORE_NO_SYSTEM_MODULES", "1", 0);
  setenv("PICTAVO_LOG_LEVEL", "E", 0);
  App app;
  bool shown = false;
  struct Ctx {
    App* app;
    const std::function<void(App&, CLyMainView*)>* body;
    bool* shown;
    int width, height;
    Ecore_Timer* timer;
  } ctx{&app, &body, &shown, width, height, nullptr};
  app.afterCreate = [&ctx] {
    // The screen size before the photos are decoded for it.
    evas_object_resize(ctx.app->window(), ctx.width, ctx.height);
    ctx.timer = ecore_timer_add(
        0.0,
        [](void* data) {
          auto* c = static_cast<Ctx*>(data);
          ecore_timer_freeze(c->timer);
          *c->shown = pump(
              [c] {
                CLyMainView* view = c->app->getMainView();
                return view && view->getMultiGrid() && !view->isDecoding() &&
                       view->getSrcItemList()->count() >= 2 && view->getSrcItemList()->get(0)->getBitmap();
              },
              60.0);
          if (*c->shown) {
            pumpFor(1.0);  // title and toolbar slide in
            (*c->body)(*c->app, c->app->getMainView());
          }
          ui_app_exit();
          return ECORE_CALLBACK_CANCEL;
        },
        &ctx);
  };
  std::vector<std::string> args{"pictavo"};
  args.insert(args.end(), photos.begin(), photos.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  app.run((int)args.size(), argv.data());
  return shown;
}

// A finger's tap, with the loop running between press and release.
inline void tap(App& app, int x, int y) {
  const auto now = [] { return (unsigned int)(ecore_time_get() * 1000.0); };
  evas_event_feed_mouse_move(app.evas(), x, y, now(), nullptr);
  evas_event_feed_mouse_down(app.evas(), 1, EVAS_BUTTON_NONE, now(), nullptr);
  pumpFor(0.05);
  evas_event_feed_mouse_up(app.evas(), 1, EVAS_BUTTON_NONE, now(), nullptr);
}

inline bool itemCentre(Elm_Object_Item* item, int& x, int& y) {
  Evas_Object* track = item ? elm_object_item_track(item) : nullptr;
  if (!track) return false;
  int ix, iy, iw, ih;
  evas_object_geometry_get(track, &ix, &iy, &iw, &ih);
  elm_object_item_untrack(item);
  x = ix + iw / 2;
  y = iy + ih / 2;
  return iw > 0 && ih > 0;
}

inline bool tapItem(App& app, Elm_Object_Item* item) {
  int x, y;
  if (!itemCentre(item, x, y)) return false;
  tap(app, x, y);
  return true;
}

}  // namespace bench_app
