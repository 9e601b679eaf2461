// Opening each option panel of the main view to its first rendered frame on
// the buffer engine at 1080 x 1920: the toolbar with its three items, the
// layout grid of the 9 four-photo layouts with their thumbnails, the ratio
// grid, the border sliders and the colour selector. Each run builds the
// panel as the main view does (control, items, attach), lets the main loop
// run what the panel queued and renders until the panel is shown whole;
// closing it is not timed. The first (cold) run is printed apart: later runs
// find the icons in the image cache, as a panel opened again does.
//
//   bench_panels [RUNS [PANEL]]   (PICTAVO_RES_DIR=<build>/res outside the build tree)
//
// Prints, per panel, the cold wall time and then the minimum, median and
// maximum wall time and the median CPU time of the process (all threads;
// waiting for a core on a shared machine does not count). Target: at most
// 16 ms per panel (one frame at 60 Hz).

#include <Elementary.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/panels_stage.h"

namespace {
double wallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double cpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
  setenv("ELM_ENGINE", "buffer", 1);
  setenv("ECORE_NO_SYSTEM_MODULES", "1", 0);
  elm_init(argc, argv);
  {
    panels::Stage stage(1080, 1920);
    stage.render();
    printf("%-16s %8s   %8s %8s %8s   %8s  (ms, %d runs)\n", "panel", "cold", "min", "median", "max",
           "cpu med", runs);
    for (panels::Panel panel : panels::kPanels) {
      if (argc > 2 && strcmp(argv[2], panels::name(panel)) != 0) continue;
      std::vector<double> wall, cpu;
      double cold = 0;
      for (int i = 0; i <= runs; ++i) {
        const double w0 = wallMs(), c0 = cpuMs();
        stage.open(panel);
        const int frames = stage.renderFirstFrame();
        const double w = wallMs() - w0, c = cpuMs() - c0;
        if (i == 0) {
          cold = w;
          if (frames > 1) printf("  (%s: shown whole after %d frames)\n", panels::name(panel), frames);
        } else {
          wall.push_back(w);
          cpu.push_back(c);
        }
        stage.close();
        stage.render();
      }
      const double med = median(wall);
      printf("%-16s %8.2f   %8.2f %8.2f %8.2f   %8.2f%s\n", panels::name(panel), cold,
             *std::min_element(wall.begin(), wall.end()), med, *std::max_element(wall.begin(), wall.end()),
             median(cpu), med <= 16.0 ? "" : "   (wall median over 16 ms)");
      fflush(stdout);
    }
  }
  elm_shutdown();
  return 0;
}
