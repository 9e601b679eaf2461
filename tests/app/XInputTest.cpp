// The program in a real X server, driven by real X input through the whole
// stack (xdotool): a tap selects a cell, a drag moves a divider, and a second
// start hands its photos to the running window. Skipped where Xvfb or
// xdotool is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using namespace pictavo::test;
using Clock = std::chrono::steady_clock;

bool onPath(const char* tool) {
  return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Spawns `args` with the environment changed by `set` (NAME=value) and
// without the variables named in `drop`.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& set,
            const std::vector<std::string>& drop, posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e, name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& s : set) replaced |= s.compare(0, name.size() + 1, name + "=") == 0;
    for (const std::string& d : drop) replaced |= d == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// The child's exit status, or -1 when it did not end in time (then killed).
int waitFor(pid_t pid, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An Xvfb on a free display, ended with the object.
class Server {
 public:
  Server() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    mPid = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        {}, {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The number comes with a newline, maybe in two writes: read up to it,
    // and keep the pipe open, as the server fails on a write to a closed one.
    mNumberFd = fds[0];
    std::string number;
    char c = 0;
    while (mPid > 0 && number.size() < 8 && read(mNumberFd, &c, 1) == 1 && c != '\n') number += c;
    const ssize_t n = (ssize_t)number.size();
    if (n > 0) mDisplay = ":" + number;
  }
  ~Server() {
    if (mNumberFd >= 0) close(mNumberFd);
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      waitFor(mPid, 5);
    }
  }
  const std::string& display() const { return mDisplay; }

 private:
  pid_t mPid = -1;
  int mNumberFd = -1;
  std::string mDisplay;
};

// Pixels of the screen as X shows them, and the window the program mapped.
class XScreenReader {
 public:
  // The server may still be setting up its socket when it names itself.
  explicit XScreenReader(const std::string& display) {
    for (int tries = 0; tries < 50 && !mDpy; ++tries) {
      mDpy = XOpenDisplay(display.c_str());
      if (!mDpy) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~XScreenReader() {
    if (mDpy) XCloseDisplay(mDpy);
  }
  bool open() const { return mDpy != nullptr; }

  // The first mapped top-level window of a usable size, waiting for it.
  bool findWindow(double seconds, int* w, int* h) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      Window root = DefaultRootWindow(mDpy), parent, *children = nullptr;
      unsigned count = 0;
      if (XQueryTree(mDpy, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
          XWindowAttributes a;
          if (XGetWindowAttributes(mDpy, children[i], &a) && a.map_state == IsViewable && a.width > 200 &&
              a.height > 200) {
            *w = a.width;
            *h = a.height;
            XFree(children);
            return true;
          }
        }
        if (children) XFree(children);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The RGB bytes of a rectangle of the screen.
  std::vector<uint8_t> grab(int x, int y, int w, int h) {
    std::vector<uint8_t> out;
    XImage* image = XGetImage(mDpy, DefaultRootWindow(mDpy), x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve((size_t)w * h * 3);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const unsigned long p = XGetPixel(image, i, j);
        out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
      }
    XDestroyImage(image);
    return out;
  }

  // Waits until the rectangle differs from `before` (when given) and holds
  // still for two grabs in a row; its pixels then, or empty.
  std::vector<uint8_t> settle(int x, int y, int w, int h, const std::vector<uint8_t>& before, double seconds,
                              const std::function<bool(const std::vector<uint8_t>&)>& accept = nullptr) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<uint8_t> last;
    while (Clock::now() < end) {
      std::vector<uint8_t> now = grab(x, y, w, h);
      if (!now.empty() && now == last && now != before && (!accept || accept(now))) return now;
      last = std::move(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return {};
  }

 private:
  Display* mDpy = nullptr;
};

// How far apart the colours of a region are: a collage of photos spreads
// wide, an empty page does not.
int spread(const std::vector<uint8_t>& rgb) {
  int lo = 255, hi = 0;
  for (size_t i = 1; i < rgb.size(); i += 3) {
    lo = std::min<int>(lo, rgb[i]);
    hi = std::max<int>(hi, rgb[i]);
  }
  return hi - lo;
}

bool xdotool(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> all{"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = spawn(all, {"DISPLAY=" + display}, {});
  return pid > 0 && waitFor(pid, 10) == 0;
}

}  // namespace

TEST(XInputTest, TapDragAndASecondStartThroughARealServer) {
  const char* bin = getenv("PICTAVO_BIN");
  if (!bin || !onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs the program, Xvfb and xdotool";
  Server server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  TempDir dir;
  const std::string runtime = dir.file("run");
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("home").c_str(), 0700), 0);
  std::vector<std::string> photos;
  for (int i = 0; i < 5; ++i) {
    photos.push_back(dir.file("photo " + std::to_string(i) + ".jpg"));
    ASSERT_TRUE(writeJpeg(photos.back(), 900, 600, photoLike(i + 3)));
  }
  const std::vector<std::string> env{"DISPLAY=" + server.display(), "XDG_RUNTIME_DIR=" + runtime,
                                     "HOME=" + dir.file("home")};
  const std::vector<std::string> drop{"ELM_ENGINE", "ECORE_EVAS_FORCE_SYNC_RENDER"};
  const pid_t app = spawn({bin, photos[0], photos[1], photos[2]}, env, drop);
  ASSERT_GT(app, 0);
  // Whatever fails below, the program does not outlive the test.
  std::unique_ptr<void, std::function<void(void*)>> stop(&dir, [app](void*) {
    kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
  });
  XScreenReader screen(server.display());
  ASSERT_TRUE(screen.open()) << "cannot open " << server.display();
  int w = 0, h = 0;
  ASSERT_TRUE(screen.findWindow(20, &w, &h)) << "no window";

  // The collage is the middle of the window, the toolbar its bottom.
  const int collageY = h * 25 / 100, collageH = h / 2, toolbarY = h * 88 / 100, toolbarH = h / 12;
  const auto collageShown = [](const std::vector<uint8_t>& px) { return spread(px) > 60; };
  std::vector<uint8_t> collage = screen.settle(0, collageY, w, collageH, {}, 30, collageShown);
  ASSERT_FALSE(collage.empty()) << "the photos never showed";
  const std::vector<uint8_t> toolbar = screen.grab(0, toolbarY, w, toolbarH);

  // A tap on the left cell turns the toolbar to the cell's actions.
  ASSERT_TRUE(xdotool(server.display(),
                      {"mousemove", "--sync", std::to_string(w / 4), std::to_string(h / 2), "click", "1"}));
  EXPECT_FALSE(screen.settle(0, toolbarY, w, toolbarH, toolbar, 10).empty()) << "the tap changed no toolbar";
  collage = screen.settle(0, collageY, w, collageH, {}, 10);

  // The divider between the columns (the middle of the default layout of
  // three) dragged to the right redraws the collage.
  std::vector<std::string> drag{"mousemove",           "--sync",    std::to_string(w / 2),
                                std::to_string(h / 2), "mousedown", "1"};
  for (int step = 1; step <= 6; ++step)
    drag.insert(drag.end(), {"mousemove", "--sync", std::to_string(w / 2 + step * w / 30),
                             std::to_string(h / 2), "sleep", "0.05"});
  drag.insert(drag.end(), {"mouseup", "1"});
  ASSERT_TRUE(xdotool(server.display(), drag));
  const std::vector<uint8_t> dragged = screen.settle(0, collageY, w, collageH, collage, 10);
  EXPECT_FALSE(dragged.empty()) << "the drag changed nothing";

  // A second start hands its photos over and ends at once; the window shows them.
  const pid_t second = spawn({bin, photos[3], photos[4]}, env, drop);
  EXPECT_EQ(waitFor(second, 20), 0);
  EXPECT_FALSE(screen.settle(0, collageY, w, collageH, dragged, 20, collageShown).empty())
      << "the running window did not take the photos";
  EXPECT_EQ(waitpid(app, nullptr, WNOHANG), 0) << "the first instance ended";

  kill(app, SIGTERM);
  EXPECT_EQ(waitFor(app, 10), 0);
  stop.release();
}
