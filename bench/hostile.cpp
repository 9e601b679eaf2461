// Hostile photos through the whole render command: six copies of each kind
// of crafted file (and one mix of six kinds) go to `pictavo --render`, and
// the wall time, the peak resident memory of the process and its exit
// status are printed. Targets: every set within 5 s and below 512 MB.
//
//   bench_hostile gen DIR             writes the crafted files into DIR
//   bench_hostile run PICTAVO DIR [SET]   renders every set (or those whose
//                                     name holds SET) once
//
// Kinds (10000 x 10000 unless said): progressive 4:2:2 and 4:4:4 JPEGs of a
// smooth ramp (under 1 MB each), the same 4:2:2 picture with its first luma AC
// scan repeated to 450 and to 5000 scans, a baseline 4:4:4 JPEG, an interlaced
// GIF, a PNG and an interlaced PNG, a WBMP, an RLE8 BMP whose delta escapes
// run the column past INT_MAX, and a FIFO. The progressive, baseline and
// mixed sets run again for a 2999 x 2999 screen, the largest decode targets.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/HostileImages.h"

using namespace pictavo::test;

namespace {

constexpr int kSide = 10000;

bool writeRampJpeg(const std::string& path, int lumaH, int lumaV, bool progressive) {
  JpegOptions o;
  o.progressive = progressive;
  o.lumaH = lumaH;
  o.lumaV = lumaV;
  o.quality = 80;
  return writeJpeg(path, kSide, kSide, gentleRamp(kSide, kSide), o);
}

int gen(const std::string& dir) {
  // A fresh folder of bench/run's, or one kept from an earlier run.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    perror(dir.c_str());
    return 1;
  }
  const auto at = [&dir](const char* name) { return dir + "/" + name; };
  bool ok = writeRampJpeg(at("prog422.jpg"), 2, 1, true) && writeRampJpeg(at("prog444.jpg"), 1, 1, true) &&
            writeRampJpeg(at("base444.jpg"), 1, 1, false);
  const auto prog = readBytes(at("prog422.jpg"));
  const int scans = static_cast<int>(jpegScans(prog).size());
  ok = ok && writeBytes(at("scans450.jpg"), repeatScan(prog, 1, 450 - scans)) &&
       writeBytes(at("scans5000.jpg"), repeatScan(prog, 1, 5000 - scans));
  ok = ok && writeGif(
                 at("interlaced.gif"), kSide, kSide, [](int x, int y) { return ((x + y) >> 12) & 3; }, false,
                 1, true);
  PngOptions adam7;
  adam7.interlaced = true;
  ok = ok && writePng(at("flat.png"), kSide, kSide, gentleRamp(kSide, kSide)) &&
       writePng(at("adam7.png"), kSide, kSide, gentleRamp(kSide, kSide), adam7);
  ok = ok &&
       writeBytes(at("big.wbmp"), makeWbmp(kSide, kSide, [](int x, int y) { return ((x ^ y) & 64) != 0; }));
  ok = ok && writeBytes(at("rle-overflow.bmp"), rleDeltaBmp(65535, 200, 8500000));
  unlink(at("fifo.jpg").c_str());
  ok = ok && mkfifo(at("fifo.jpg").c_str(), 0600) == 0;
  if (!ok) fprintf(stderr, "could not write the crafted files into %s\n", dir.c_str());
  return ok ? 0 : 1;
}

struct Outcome {
  double ms = 0;
  double cpuMs = 0;  // user + system, all threads: what a busy machine does not inflate
  long rssMb = 0;
  int status = -1;
};

Outcome render(const std::string& pictavo, const std::string& out, const std::vector<std::string>& photos,
               const std::vector<std::string>& options) {
  std::vector<std::string> args = {pictavo, "--render", out};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), photos.begin(), photos.end());
  const auto t0 = std::chrono::steady_clock::now();
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // A set that hangs is stopped after a minute and reported as killed (137).
  int status = 0;
  struct rusage usage {};
  for (int waited = 0; wait4(pid, &status, WNOHANG, &usage) == 0; waited += 10) {
    if (waited >= 60000) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    usleep(10000);
  }
  Outcome o;
  o.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  o.rssMb = usage.ru_maxrss / 1024;
  o.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

int run(const std::string& pictavo, const std::string& dir, const std::string& only) {
  const char* kinds[] = {"prog422.jpg", "prog444.jpg",      "scans450.jpg", "scans5000.jpg",
                         "base444.jpg", "interlaced.gif",   "flat.png",     "adam7.png",
                         "big.wbmp",    "rle-overflow.bmp", "fifo.jpg"};
  struct Set {
    std::string name;
    std::vector<std::string> photos, options;
  };
  std::vector<Set> sets;
  for (const char* kind : kinds) sets.push_back({kind, std::vector<std::string>(6, dir + "/" + kind), {}});
  const std::vector<std::string> mix = {dir + "/prog444.jpg",      dir + "/scans5000.jpg",
                                        dir + "/interlaced.gif",   dir + "/adam7.png",
                                        dir + "/rle-overflow.bmp", dir + "/fifo.jpg"};
  sets.push_back({"mix", mix, {}});
  // The largest decoding targets the codec makes: every photo at 2999 px.
  const std::vector<std::string> big = {"--screen", "2999x2999"};
  sets.push_back({"prog444.jpg_screen2999", std::vector<std::string>(6, dir + "/prog444.jpg"), big});
  sets.push_back({"base444.jpg_screen2999", std::vector<std::string>(6, dir + "/base444.jpg"), big});
  sets.push_back({"mix_screen2999", mix, big});
  const std::string out = dir + "/out.jpg";
  printf("# set: wall ms, CPU ms (all threads), peak RSS MB, exit status (targets: 5000 ms wall, 512 MB)\n");
  for (const Set& set : sets) {
    if (!only.empty() && set.name.find(only) == std::string::npos) continue;
    const Outcome o = render(pictavo, out, set.photos, set.options);
    printf("hostile_%s: %.0f ms %.0f ms cpu %ld MB status %d\n", set.name.c_str(), o.ms, o.cpuMs, o.rssMb,
           o.status);
    fflush(stdout);
    unlink(out.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "gen" && argc == 3) return gen(argv[2]);
  if (mode == "run" && (argc == 4 || argc == 5)) return run(argv[2], argv[3], argc == 5 ? argv[4] : "");
  fprintf(stderr, "usage: %s gen DIR | run PICTAVO DIR [SET]\n", argv[0]);
  return 2;
}
