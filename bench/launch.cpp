// Launch of the collage screen against the render command, process against
// process in the same run (A B A B...), on six 4000 x 3000 camera-like JPEGs
// carrying EXIF thumbnails (two stored sideways):
//
//   bench_launch [RUNS]
//
// Figures (min median max, ms):
//   render_process   a whole `pictavo --render` of the photos for a 1080 x 1920 screen
//   launch_filled    start to the first frame of the app (1080 x 1920 window, buffer
//                    engine) with a picture in every cell (EXIF thumbnails count)
//   launch_photos    start to the first frame showing every decoded photo
// the ratios launch / render pair by pair (targets: filled <= 0.4, photos <= 1.3),
// and the peak resident memory of the app with six 6000 x 4000 photos open
// (target <= 250 MB).

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string selfDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string p(buf);
  return p.substr(0, p.rfind('/'));
}

struct Run {
  int status = -1;
  double wallMs = 0;
  long maxRssKb = 0;
  std::string err;  // what the child wrote to stderr
};

// Runs `args` with stdout dropped and stderr captured.
Run runProcess(const std::vector<std::string>& args) {
  Run run;
  int pipefd[2];
  if (pipe(pipefd) != 0) return run;
  fflush(nullptr);
  const auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    dup2(pipefd[1], 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipefd[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) run.err.append(buf, (size_t)n);
  close(pipefd[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  run.maxRssKb = ru.ru_maxrss;
  return run;
}

// The figure after `label` in the launch times the app printed, or -1.
double launchTime(const std::string& err, const char* label) {
  const size_t at = err.find(label);
  return at == std::string::npos ? -1 : atof(err.c_str() + at + strlen(label));
}

void report(const char* name, std::vector<double> t, const char* unit = "ms") {
  if (t.empty()) return;
  std::sort(t.begin(), t.end());
  printf("%s: %.2f %.2f %.2f (%s)\n", name, t.front(), t[t.size() / 2], t.back(), unit);
}

std::vector<std::string> samples(const std::string& dir, const std::string& out, const char* size) {
  std::vector<std::string> photos;
  if (runProcess({dir + "/bench_make_samples", out, "--size", size, "--count", "6", "--quality", "92",
                  "--noise", "7", "--exif-thumbnail"})
          .status != 0)
    return photos;
  for (int i = 1; i <= 6; i++) photos.push_back(out + "/sample_" + std::to_string(i) + ".jpg");
  return photos;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const std::string dir = selfDir();
  const std::string pictavo = dir + "/../pictavo";
  char tmpl[] = "/tmp/pictavo-bench-launch-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string tmp = tmpl;
  // The app's saves, settings and single-instance socket stay in here.
  setenv("HOME", tmp.c_str(), 1);
  setenv("XDG_DATA_HOME", (tmp + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);
  setenv("PICTAVO_LAUNCH_TIMES", "1", 1);
  setenv("PICTAVO_LOG_LEVEL", "E", 0);

  const std::vector<std::string> photos = samples(dir, tmp + "/in", "4000x3000");
  if (photos.empty()) {
    fprintf(stderr, "bench_launch: bench_make_samples failed\n");
    return 1;
  }
  printf(
      "# six 4000x3000 JPEGs (quality 92, EXIF thumbnails, two stored sideways); window and screen "
      "1080x1920\n");
  std::vector<std::string> render{pictavo, "--render", tmp + "/out.jpg", "--screen", "1080x1920"};
  render.insert(render.end(), photos.begin(), photos.end());
  std::vector<std::string> launch{pictavo, "--screenshot", tmp + "/screen.png", "--size", "1080x1920"};
  launch.insert(launch.end(), photos.begin(), photos.end());

  runProcess(render);  // warm the page cache
  runProcess(launch);
  std::vector<double> tr, tf, tp, rf, rp;
  for (int i = 0; i < runs; i++) {
    const Run r = runProcess(render);
    remove((tmp + "/out.jpg").c_str());
    const Run l = runProcess(launch);
    const double filled = launchTime(l.err, "every cell "), shown = launchTime(l.err, "every photo ");
    if (r.status != 0 || l.status != 0 || filled < 0 || shown < 0) {
      fprintf(stderr, "bench_launch: a run failed (render %d, launch %d)\n%s", r.status, l.status,
              l.err.c_str());
      return 1;
    }
    tr.push_back(r.wallMs);
    tf.push_back(filled);
    tp.push_back(shown);
    rf.push_back(filled / r.wallMs);
    rp.push_back(shown / r.wallMs);
  }
  report("render_process", tr);
  report("launch_filled", tf);
  report("launch_photos", tp);
  report("ratio_filled_to_render (target <= 0.4)", rf, "x");
  report("ratio_photos_to_render (target <= 1.3)", rp, "x");

  const std::vector<std::string> big = samples(dir, tmp + "/big", "6000x4000");
  std::vector<std::string> bigLaunch{pictavo, "--screenshot", tmp + "/big.png", "--size", "1080x1920"};
  bigLaunch.insert(bigLaunch.end(), big.begin(), big.end());
  std::vector<double> rss;
  for (int i = 0; i < std::max(1, runs / 2); i++) rss.push_back(runProcess(bigLaunch).maxRssKb / 1024.0);
  report("peak_rss_six_24mp (target <= 250)", rss, "MB");
  runProcess({"/bin/rm", "-rf", tmp});
  return 0;
}
