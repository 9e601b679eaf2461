// Applying a layout or a ratio from the option grids to the next frame, at a
// 1080 x 1920 screen (scale 2.6) on the buffer engine: the whole app on four
// 4000 x 3000 sample photos (nine layouts), each option tapped as a finger
// does. Timed from the release of the tap (the grid's click, the job that
// applies the option, the re-laid collage) to the end of the frame that
// shows it. Target: at most 16 ms (one frame at 60 Hz).
//
//   bench_options [RUNS]    (PICTAVO_RES_DIR=<build>/res outside the build tree)
//
// Prints minimum, median and maximum wall time and the median CPU time of the
// process (ms).

#include <Elementary.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app.h"
#include "common/CLyThemeNames.h"

using namespace bench_app;

namespace {

CLyGengrid* optionGrid(CLyMainView* view) {
  Evas_Object* content = elm_object_part_content_get(view->getEvasObj(), LyTheme::Base::kGengridOptions);
  return content ? dynamic_cast<CLyGengrid*>(app_assist::WViewController::fromEvasObj(content)) : nullptr;
}

// Opens the panel of `tab` and times `runs` choices alternating between two
// options; `current` reads the applied option back.
bool measure(App& app, CLyMainView* view, int tab, int optionA, int optionB, int runs,
             const std::function<int()>& current, const char* name) {
  if (!tapItem(app, view->getToolbar()->getItem(tab))) return false;
  CLyGengrid* grid = nullptr;
  if (!pump([&] { return (grid = optionGrid(view)) != nullptr; }, 3.0)) return false;
  pumpFor(0.8);  // slid in
  int ax, ay, bx, by;
  if (!itemCentre(grid->getItem(optionA), ax, ay) || !itemCentre(grid->getItem(optionB), bx, by))
    return false;
  std::vector<double> wall, cpu, applied, frame;
  const auto now = [] { return (unsigned int)(ecore_time_get() * 1000.0); };
  for (int run = 0; run < runs + 3; ++run) {
    const bool a = run % 2 == 0;
    const int target = a ? optionA : optionB;
    evas_event_feed_mouse_move(app.evas(), a ? ax : bx, a ? ay : by, now(), nullptr);
    evas_event_feed_mouse_down(app.evas(), 1, EVAS_BUTTON_NONE, now(), nullptr);
    pumpFor(0.05);
    const double w0 = wallMs(), c0 = cpuMs();
    evas_event_feed_mouse_up(app.evas(), 1, EVAS_BUTTON_NONE, now(), nullptr);
    if (!pump([&] { return current() == target; }, 2.0)) return false;
    const double c1 = cpuMs();
    ecore_evas_manual_render(app.ecoreEvas());
    const double w = wallMs() - w0, c = cpuMs() - c0;
    applied.push_back(c1 - c0);
    frame.push_back(cpuMs() - c1);
    pumpFor(0.1);
    if (run < 3) continue;  // warm-up
    wall.push_back(w);
    cpu.push_back(c);
  }
  printRow(name, wall, cpu, 16);
  printf("  cpu median: applied %.3f, then the frame %.3f\n", median(applied), median(frame));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
  char dir[] = "/tmp/bench-options-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::vector<std::string> photos = makePhotos(argv[0], dir, 4, "4000x3000");
  if (photos.size() != 4) {
    fprintf(stderr, "no sample photos (bench_make_samples beside this program?)\n");
    return 1;
  }
  bool measured = false;
  const bool shown = run(photos, 1080, 1920, [&](App& app, CLyMainView* view) {
    printf("%d runs\n%-22s %8s %8s %8s   %8s   (ms)\n", runs, "", "min", "median", "max", "cpu med");
    measured =
        measure(
            app, view, CLyMainView::TAB_LAYOUT, 1, 2, runs, [view] { return view->getLayoutStyle(); },
            "layout_to_frame") &&
        measure(
            app, view, CLyMainView::TAB_RATIO, 1, 2, runs,
            [view] { return view->getRatio() == 2   ? 1
                            : view->getRatio() == 3 ? 2
                                                    : 0; }, "ratio_to_frame");
    if (!measured) fprintf(stderr, "an option panel did not answer\n");
  });
  for (const std::string& p : photos) unlink(p.c_str());
  rmdir(dir);
  if (!shown) fprintf(stderr, "the collage did not show its photos\n");
  return shown && measured ? 0 : 1;
}
