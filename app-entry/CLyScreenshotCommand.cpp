/*
 * Runs the whole application headless on the buffer engine for the screenshot command and saves
 * what its window shows as a PNG. runScreenshotCommand parses the arguments, forces the buffer
 * engine, starts decoding the photos before the toolkit comes up, then runs ScreenshotApp with
 * "pictavo -- PHOTO...". ScreenshotApp polls every 10 ms until every photo is decoded and shown,
 * then waits for a frame drawn after that moment and for the settle time before _write renders the
 * canvas and saves it through a ".part" file. A render-post callback only records timings, and the
 * exit status stays 1 unless _write succeeds.
 */
#include "app-entry/CLyScreenshotCommand.h"

#include <Ecore_Evas.h>
#include <Elementary.h>
#include <cairo.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app-assist/WWindowController.h"
#include "app-entry/CLyApp.h"
#include "common/CLyAppData.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyDecodePrefetch.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/app_launch.h"
#include "platform/core/dlog.h"
#include "view/CLyMainView.h"

namespace {

// Taken when the program is loaded: launch times count from here.
const auto gProcessStart = std::chrono::steady_clock::now();

constexpr double kPollSeconds = 0.01;
constexpr double kSettleSeconds = 0.6;  // the title and toolbar slide in
// Compared with the time since process start, not since the timer began, so toolkit startup counts
// against it.
constexpr double kGiveUpSeconds = 60.0;

// Uses the steady clock, so changes to the wall clock cannot shift launch times or the give-up
// limit.
double msSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gProcessStart).count();
}

struct Options {
  std::string out;
  int width = 1080, height = 1920;
  std::vector<std::string> photos;
};

void usage() {
  fprintf(stderr, "usage: pictavo --screenshot OUT.png [--size WxH] PHOTO...\n");
}

// Both numbers must convert and each must lie in 64..8192: "1080x1920" passes, while "1080" (one
// conversion) or "32x32" fails.
bool parseSize(const char* text, int& w, int& h) {
  return text && sscanf(text, "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

// Every cell of the screen has a picture: a photo or its EXIF thumbnail.
bool cellsFilled(CLyMainView* view) {
  // Fake items need no picture, and fewer than two items never counts as filled. Unlike
  // photosShown this ignores isDecoding, so it can hold while thumbnails still stand in for
  // photos.
  if (!view || !view->getMultiGrid()) return false;
  const CLyMultiGridSrcItemList* items = view->getSrcItemList();
  if (items->count() < 2) return false;
  for (int i = 0; i < items->count(); ++i) {
    CLyMultiGridSrcItem* item = items->get(i);
    if (!item->isFake() && !item->getBitmap()) return false;
  }
  return true;
}

// Every photo of the screen is decoded and nothing is pending.
bool photosShown(CLyMainView* view) {
  // Requires that decoding has finished, so a screen filled only with thumbnails does not yet
  // count as ready.
  if (!view || view->isDecoding() || !view->getMultiGrid()) return false;
  const CLyMultiGridSrcItemList* items = view->getSrcItemList();
  if (items->count() < 2) return false;
  for (int i = 0; i < items->count(); ++i) {
    CLyMultiGridSrcItem* item = items->get(i);
    if (!item->isFake() && !item->getBitmap()) return false;
  }
  return true;
}

class ScreenshotApp : public CLyApp {
 public:
  explicit ScreenshotApp(const Options& options) : mOptions(options) {}
  int status() const { return mStatus; }

 protected:
  bool onCreate() override {
    if (!CLyApp::onCreate()) return false;
    // The window takes the requested size before the first render, so the collage is laid out for
    // it.
    evas_object_resize(window(), mOptions.width, mOptions.height);
    evas_event_callback_add(evas_object_evas_get(window()), EVAS_CALLBACK_RENDER_POST, __onRenderPost, this);
    // __onPoll sets mPoll to null before cancelling itself, so onTerminate never deletes a timer
    // that is already gone.
    mPoll = ecore_timer_add(kPollSeconds, __onPoll, this);
    return true;
  }
  void onTerminate() override {
    if (mPoll) ecore_timer_del(mPoll);
    mPoll = nullptr;
    // The callback was registered with this object as its data, so it is removed before the base
    // class tears the window down.
    if (Evas_Object* win = window())
      evas_event_callback_del_full(evas_object_evas_get(win), EVAS_CALLBACK_RENDER_POST, __onRenderPost,
                                   this);
    CLyApp::onTerminate();
  }

 private:
  Evas_Object* window() const {
    app_assist::WWindowController* controller = getWindowController();
    return controller ? controller->getEvasObj() : nullptr;
  }

  static void __onRenderPost(void* data, Evas*, void*) {
    auto* self = static_cast<ScreenshotApp*>(data);
    const bool times = getenv("PICTAVO_LAUNCH_TIMES") != nullptr;
    // Each timestamp is taken once: a negative value means not yet seen.
    if (self->mFirstFilledMs < 0 && cellsFilled(self->getMainView())) {
      self->mFirstFilledMs = msSinceStart();
      if (times)
        fprintf(stderr, "pictavo: first frame with every cell %.1f ms after start\n", self->mFirstFilledMs);
    }
    // mFirstFrameMs marks the first frame drawn after polling saw every photo; __onPoll writes
    // nothing until it is set.
    if (!self->mReady || self->mFirstFrameMs >= 0) return;
    self->mFirstFrameMs = msSinceStart();
    if (times)
      fprintf(stderr, "pictavo: first frame with every photo %.1f ms after start\n", self->mFirstFrameMs);
  }

  static Eina_Bool __onPoll(void* data) {
    auto* self = static_cast<ScreenshotApp*>(data);
    const double now = msSinceStart() / 1000.0;
    if (!self->mReady && photosShown(self->getMainView())) {
      self->mReady = true;
      self->mReadyAt = now;
    }
    // For example, ready at 2.30 s gives a write at the first poll at or after 2.90 s, provided a
    // frame has been drawn since.
    if (self->mReady && self->mFirstFrameMs >= 0 && now - self->mReadyAt >= kSettleSeconds) {
      self->mPoll = nullptr;
      self->mStatus = self->_write() ? 0 : 1;
      ui_app_exit();
      return ECORE_CALLBACK_CANCEL;
    }
    // Applies whether or not the photos came; mStatus keeps its initial 1.
    if (now > kGiveUpSeconds) {
      fprintf(stderr, "pictavo: the screen did not show the photos\n");
      self->mPoll = nullptr;
      ui_app_exit();
      return ECORE_CALLBACK_CANCEL;
    }
    return ECORE_CALLBACK_RENEW;
  }

  // What the window shows, as the buffer engine holds it (ARGB32).
  bool _write() const {
    Ecore_Evas* ee = ecore_evas_ecore_evas_get(evas_object_evas_get(window()));
    int w = 0, h = 0;
    ecore_evas_geometry_get(ee, nullptr, nullptr, &w, &h);
    // Renders now, so the buffer holds the current frame before its pixels are read.
    ecore_evas_manual_render(ee);
    const void* pixels = ee ? ecore_evas_buffer_pixels_get(ee) : nullptr;
    if (!pixels || w <= 0 || h <= 0) {
      fprintf(stderr, "pictavo: the window has no pixels to write\n");
      return false;
    }
    // Wraps the engine's pixels without copying; the stride is 4 bytes per ARGB32 pixel, e.g. 4320
    // bytes per row for a width of 1080.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(const_cast<void*>(pixels)), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    // Writing to OUT.part and then renaming means OUT never holds a half-written PNG; rename
    // replaces any existing OUT.
    const std::string temp = mOptions.out + ".part";
    const bool ok = cairo_surface_write_to_png(surface, temp.c_str()) == CAIRO_STATUS_SUCCESS &&
                    rename(temp.c_str(), mOptions.out.c_str()) == 0;
    cairo_surface_destroy(surface);
    if (!ok) {
      remove(temp.c_str());
      fprintf(stderr, "pictavo: cannot write %s: %s\n", mOptions.out.c_str(), strerror(errno));
      return false;
    }
    // Prints the absolute path when it resolves, otherwise the path as given.
    char* real = realpath(mOptions.out.c_str(), nullptr);
    printf("Screenshot of the collage screen (%d x %d) saved to %s\n", w, h,
           real ? real : mOptions.out.c_str());
    free(real);
    return true;
  }

  Options mOptions;
  Ecore_Timer* mPoll = nullptr;
  // Set once by __onPoll when photosShown first holds; mReadyAt is that moment in seconds since
  // start.
  bool mReady = false;
  double mReadyAt = 0;
  double mFirstFrameMs = -1;
  double mFirstFilledMs = -1;
  int mStatus = 1;
};

}  // namespace

int runScreenshotCommand(int argc, char** argv) {
  Options o;
  // The output path must follow the command word and may not look like an option.
  if (argc < 3 || argv[2][0] == '-') {
    usage();
    return 2;
  }
  o.out = argv[2];
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--size") == 0) {
      if (i + 1 >= argc || !parseSize(argv[i + 1], o.width, o.height)) {
        fprintf(stderr, "pictavo: bad value for --size: %s\n", i + 1 < argc ? argv[i + 1] : "(missing)");
        return 2;
      }
      ++i;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      fprintf(stderr, "pictavo: unknown option %s\n", argv[i]);
      usage();
      return 2;
    } else {
      o.photos.emplace_back(argv[i]);
    }
  }
  if (o.photos.empty()) {
    usage();
    return 2;
  }
  // Headless whatever the environment, and quiet unless asked.
  setenv("ELM_ENGINE", "buffer", 1);
  // The buffer engine's render thread may draw into a canvas being resized.
  setenv("ECORE_EVAS_FORCE_SYNC_RENDER", "1", 0);
  // Overwrite flag 0 keeps any value the caller already set; only the engine choice is forced.
  setenv("ECORE_NO_SYSTEM_MODULES", "1", 0);
  setenv("EINA_LOG_BACKTRACE", "-1", 0);
  if (!getenv("PICTAVO_LOG_LEVEL")) dlog_set_min_priority(DLOG_ERROR);
  // The same argv feeds both the prefetch paths and app.run, so both see the same photos.
  std::vector<std::string> args{"pictavo", "--"};
  args.insert(args.end(), o.photos.begin(), o.photos.end());
  std::vector<char*> appArgv;
  for (auto& a : args) appArgv.push_back(a.data());
  appArgv.push_back(nullptr);
  float maxW = 0, maxH = 0;
  // Decoding is bounded by the requested screen size, so the prefetch decodes at the size the
  // window needs.
  CLyAppData::maxDecodingSizeFor(o.width, o.height, &maxW, &maxH);
  CLyDecodePrefetch::getInstance().start(app_launch_paths((int)args.size(), appArgv.data()), maxW, maxH);
  ScreenshotApp app(o);
  app.run((int)args.size(), appArgv.data());
  // The value returned by run is ignored; only the outcome of _write decides the status.
  return app.status();
}
