// The save of a six-photo collage at the 2000 px limit in the running app,
// from the Save button's press to the notification, against the save step of
// `pictavo --render` on the same collage (the same save code), in the same
// run, A B A B...
//
//   bench_save [RUNS]
//
// The app runs in this process on the buffer engine in a 2000 x 2000 window,
// so its photos (six 4000 x 3000 JPEGs, two turned by EXIF) are decoded to
// 2000 px and the saved picture is 2000 x 2000 (layout 0, 1:1, margin 2,
// roundness 2). Each run makes a change, feeds a press and a release on the
// Save button and runs the main loop until the notification is posted.
// The render command runs as a child with PICTAVO_RENDER_TIMES=1; its
// "save" line is the figure compared. Figures (min median max, ms):
//   app_save_press_to_notification     wall time in the app
//   app_save_main_thread_cpu           CPU time of the app's main thread meanwhile
//   render_save_step                   the render command's save step, wall
//   render_save_step_main_thread_cpu   its main thread's CPU time
//   ratio_app_over_render              pair by pair (target: at most 1.2)

#include <Ecore.h>
#include <Elementary.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app-assist/WWindowController.h"
#include "app-entry/CLyApp.h"
#include "codec/BitmapFactory.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/notification.h"
#include "view/CLyMainView.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kScreen = 2000;

std::string selfDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string p(buf);
  return p.substr(0, p.rfind('/'));
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs a program; its standard error (or nothing) comes back.
int runProcess(const std::vector<std::string>& args, std::string* err = nullptr) {
  fflush(nullptr);
  int pipeFd[2] = {-1, -1};
  if (err && pipe(pipeFd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (err) {
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err) {
    close(pipeFd[1]);
    char buf[4096];
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) err->append(buf, (size_t)n);
    close(pipeFd[0]);
  }
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// "pictavo: save      123.4 ms (main thread CPU 100.0 ms)" -> wall, cpu.
bool parseSaveStep(const std::string& err, double* wall, double* cpu) {
  const size_t at = err.find("pictavo: save ");
  return at != std::string::npos &&
         sscanf(err.c_str() + at, "pictavo: save %lf ms (main thread CPU %lf ms)", wall, cpu) == 2;
}

void report(const char* name, std::vector<double> t, const char* unit = "ms") {
  if (t.empty()) return;
  std::sort(t.begin(), t.end());
  printf("%s: %.1f %.1f %.1f (%s)\n", name, t.front(), t[t.size() / 2], t.back(), unit);
}

// Main-loop iterations with idlers (the app moves its title bar in from one).
void spin(double seconds) {
  const double end = ecore_time_get() + seconds;
  Ecore_Timer* wake = nullptr;
  while (ecore_time_get() < end) {
    wake = ecore_timer_add(
        0.005,
        [](void* data) {
          *static_cast<Ecore_Timer**>(data) = nullptr;
          return ECORE_CALLBACK_CANCEL;
        },
        &wake);
    ecore_main_loop_iterate_may_block(1);
    if (wake) ecore_timer_del(wake);
  }
}

struct Figures {
  std::vector<double> app, appCpu, render, renderCpu, ratio;
  int savedWidth = 0, savedHeight = 0;
};

class BenchApp : public CLyApp {
 public:
  BenchApp(int runs, std::vector<std::string> renderArgs, Figures* figures)
      : mRuns(runs), mRenderArgs(std::move(renderArgs)), mFigures(figures) {}

 protected:
  bool onCreate() override {
    const bool ok = CLyApp::onCreate();
    // Before the launch request: the photos are decoded for this screen.
    if (app_assist::WWindowController* window = getWindowController())
      evas_object_resize(window->getEvasObj(), kScreen, kScreen);
    mTimer = ecore_timer_add(
        0.0,
        [](void* data) {
          auto* self = static_cast<BenchApp*>(data);
          ecore_timer_freeze(self->mTimer);
          self->body();
          ui_app_exit();
          return ECORE_CALLBACK_CANCEL;
        },
        this);
    return ok;
  }

 private:
  bool decoded() {
    CLyMainView* view = getMainView();
    if (!view || view->isDecoding() || view->getSrcItemList()->count() != 6) return false;
    for (int i = 0; i < 6; ++i)
      if (!view->getSrcItemList()->get(i)->getBitmap()) return false;
    return true;
  }

  void body() {
    const double give = ecore_time_get() + 60;
    while (!decoded() && ecore_time_get() < give) spin(0.05);
    CLyMainView* view = getMainView();
    if (!decoded()) {
      fprintf(stderr, "bench_save: the photos were not decoded\n");
      return;
    }
    spin(1.0);
    CLyMultiGrid* grid = view->getMultiGrid();
    grid->setBorderMarginValue(2);
    grid->setBorderRoundnessValue(2);
    Evas* evas = evas_object_evas_get(getWindowController()->getEvasObj());
    for (int i = -1; i < mRuns; ++i) {  // run -1 warms up
      grid->notifyChanged(true);        // Save is enabled by any change
      spin(0.3);
      int x = 0, y = 0, w = 0, h = 0;
      evas_object_geometry_get(view->getSaveButton(), &x, &y, &w, &h);
      const size_t before = notification_get_posted_count();
      const double cpu0 = threadCpuMs();
      const auto t0 = Clock::now();
      const unsigned int stamp = (unsigned int)(ecore_time_get() * 1000);
      evas_event_feed_mouse_move(evas, x + w / 2, y + h / 2, stamp, nullptr);
      evas_event_feed_mouse_down(evas, 1, EVAS_BUTTON_NONE, stamp, nullptr);
      evas_event_feed_mouse_up(evas, 1, EVAS_BUTTON_NONE, stamp + 1, nullptr);
      while (notification_get_posted_count() == before &&
             std::chrono::duration<double>(Clock::now() - t0).count() < 30)
        ecore_main_loop_iterate();
      const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const double cpu = threadCpuMs() - cpu0;
      if (notification_get_posted_count() == before) {
        fprintf(stderr, "bench_save: the app did not save\n");
        return;
      }
      std::string err;
      double renderWall = 0, renderCpu = 0;
      if (runProcess(mRenderArgs, &err) != 0 || !parseSaveStep(err, &renderWall, &renderCpu)) {
        fprintf(stderr, "bench_save: the render command failed:\n%s", err.c_str());
        return;
      }
      if (i < 0) continue;
      mFigures->app.push_back(wall);
      mFigures->appCpu.push_back(cpu);
      mFigures->render.push_back(renderWall);
      mFigures->renderCpu.push_back(renderCpu);
      mFigures->ratio.push_back(wall / renderWall);
      spin(2.5);  // the toast goes
    }
    DecodeOptions saved;
    if (BitmapFactory::parseImage(view->getSavedPath(), saved) == 1) {
      mFigures->savedWidth = saved.outWidth;
      mFigures->savedHeight = saved.outHeight;
    }
  }

  int mRuns;
  std::vector<std::string> mRenderArgs;
  Figures* mFigures;
  Ecore_Timer* mTimer = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const std::string dir = selfDir();
  char tmpl[] = "/tmp/pictavo-bench-save-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string tmp = tmpl;
  // Storage, media database and usage log of this run alone.
  setenv("PICTAVO_STORAGE_ROOT", (tmp + "/storage").c_str(), 1);
  setenv("XDG_DATA_HOME", (tmp + "/data").c_str(), 1);
  setenv("PICTAVO_LOG_LEVEL", "E", 0);
  setenv("ELM_ENGINE", "buffer", 1);
  setenv("ECORE_NO_SYSTEM_MODULES", "1", 0);
  setenv("EINA_LOG_BACKTRACE", "-1", 0);
  setenv("PICTAVO_NO_SOUND", "1", 1);
  if (!getenv("PICTAVO_RES_DIR")) setenv("PICTAVO_RES_DIR", (dir + "/../res").c_str(), 1);

  if (runProcess({dir + "/bench_make_samples", tmp + "/in", "--size", "4000x3000", "--count", "6",
                  "--quality", "92", "--noise", "7"}) != 0) {
    fprintf(stderr, "bench_save: bench_make_samples failed\n");
    return 1;
  }
  std::vector<std::string> photos;
  for (int i = 1; i <= 6; i++) photos.push_back(tmp + "/in/sample_" + std::to_string(i) + ".jpg");

  std::vector<std::string> renderArgs = {
      dir + "/../pictavo", "--render", tmp + "/render.jpg", "--layout", "0",        "--ratio",  "1:1",
      "--margin",          "2",        "--roundness",       "2",        "--screen", "2000x2000"};
  renderArgs.insert(renderArgs.end(), photos.begin(), photos.end());
  setenv("PICTAVO_RENDER_TIMES", "1", 1);

  Figures figures;
  BenchApp app(runs, renderArgs, &figures);
  std::vector<std::string> appArgs = {"pictavo"};
  appArgs.insert(appArgs.end(), photos.begin(), photos.end());
  std::vector<char*> appArgv;
  for (auto& a : appArgs) appArgv.push_back(a.data());
  appArgv.push_back(nullptr);
  app.run((int)appArgs.size(), appArgv.data());

  printf(
      "# six 4000x3000 JPEGs (2 turned by EXIF) to a %d x %d collage, layout 0, 1:1, margin 2, roundness 2\n",
      figures.savedWidth, figures.savedHeight);
  report("app_save_press_to_notification", figures.app);
  report("app_save_main_thread_cpu", figures.appCpu);
  report("render_save_step", figures.render);
  report("render_save_step_main_thread_cpu", figures.renderCpu);
  report("ratio_app_over_render", figures.ratio, "x");
  runProcess({"/bin/rm", "-rf", tmp});
  return figures.app.empty() ? 1 : 0;
}
