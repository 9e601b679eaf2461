// Support code for the tests: an assert handler that throws, a log sink collecting lines under a
// mutex, guards that restore an environment variable or delete a temporary directory when
// destroyed, Elementary start-up on the buffer engine with a polled main loop, a FIFO watchdog, a
// runner that drops root, and a search of the visible object tree for shown text. createTestWindow
// and runMainLoopUntilImpl call ensureElm, so the first test needing a window or loop starts
// Elementary once, until shutdownElm.
#define EFL_BETA_API_SUPPORT 1  // efl_canvas_group_class_get
#include "tests/support/TestSupport.h"

#include <Ecore.h>
#include <Elementary.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/CLyLog.h"

namespace pictavo::test {

// A failed assertion becomes an AssertionFired exception carrying the condition text, which a test
// can catch.
void installThrowingAssertHandler() {
  setAssertHandler([](const char* condition) { throw AssertionFired(condition); });
}

LogCapture::LogCapture() {
  dlog_set_sink(&LogCapture::sink, this);
}
LogCapture::~LogCapture() {
  dlog_set_sink(nullptr, nullptr);
}

// The mutex guards mLines against logging from other threads while a test reads or clears it.
void LogCapture::sink(int, const char*, const char* msg, void* self) {
  auto* capture = static_cast<LogCapture*>(self);
  std::lock_guard<std::mutex> lock(capture->mMutex);
  capture->mLines.emplace_back(msg);
}

bool LogCapture::contains(const std::string& text) const {
  return count(text) > 0;
}

// Each line counts once, however often the text occurs in it.
size_t LogCapture::count(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mMutex);
  size_t n = 0;
  for (const auto& line : mLines)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mLines;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  mLines.clear();
}

// Creates HOME one component at a time: for "/a/b" it calls mkdir on "/a", then "/a/b". mkdir
// failures, such as an existing folder, are ignored, so the result is true whenever HOME is set
// and not empty.
bool ensureHomeFolder() {
  const char* home = getenv("HOME");
  if (!home || !*home) return false;
  std::string path;
  for (const char* p = home; *p; ++p) {
    path += *p;
    if (p[1] == '/' || p[1] == '\0') mkdir(path.c_str(), 0755);
  }
  return true;
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A null value unsets the variable; the destructor restores the old value, or unsets it if there
// was none.
ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name) {
  if (const char* old = getenv(name)) {
    mOld = old;
    mHad = true;
  }
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (mHad)
    setenv(mName.c_str(), mOld.c_str(), 1);
  else
    unsetenv(mName.c_str());
}

namespace {
bool gElmUp = false;
}

void ensureElm() {
  if (gElmUp) return;
  // elm_init needs the private HOME that CTest points at to exist.
  if (const char* home = getenv("HOME")) {
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
  }
  // Overwrite flag 0 keeps any value the caller already set.
  setenv("ELM_ENGINE", "buffer", 0);
  setenv("ECORE_NO_SYSTEM_MODULES", "1", 0);
  static char arg0[] = "pictavo-test";
  static char* argv[] = {arg0, nullptr};
  elm_init(1, argv);
  gElmUp = true;
}

void shutdownElm() {
  if (!gElmUp) return;
  elm_shutdown();
  gElmUp = false;
}

Evas_Object* createTestWindow(int width, int height) {
  ensureElm();
  Evas_Object* win = elm_win_add(nullptr, "pictavo-test", ELM_WIN_BASIC);
  evas_object_resize(win, width, height);
  evas_object_show(win);
  return win;
}

void runMainLoop(double seconds) {
  runMainLoopUntilImpl([](void*) { return false; }, nullptr, seconds);
}

// done is checked before each iteration and once more after the deadline, so a condition met
// during the last iteration still counts; each round sleeps 1 ms.
bool runMainLoopUntilImpl(bool (*done)(void*), void* data, double timeoutSeconds) {
  ensureElm();
  const double end = ecore_time_get() + timeoutSeconds;
  while (ecore_time_get() < end) {
    if (done(data)) return true;
    ecore_main_loop_iterate();
    usleep(1000);
  }
  return done(data);
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  // Falls back to /tmp when TMPDIR is unset or empty; mkdtemp replaces XXXXXX in place, hence the
  // writable buffer.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/pictavo-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  mPath = buffer.data();
}

FifoTrap::FifoTrap(const std::string& path, double seconds) : mPath(path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // The watcher polls every 2 ms until mDone is set or the time runs out.
  mWatch = std::thread([this, seconds] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!mDone && std::chrono::steady_clock::now() < end) usleep(2000);
    if (mDone) return;
    // Something waits in an open or a read of the FIFO: let it go.
    mSprung = true;
    // A non-blocking open for writing succeeds only while a reader has the FIFO open; closing it
    // then gives that reader end of file.
    const int fd = open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  });
}

FifoTrap::~FifoTrap() {
  mDone = true;
  if (mWatch.joinable()) mWatch.join();
  unlink(mPath.c_str());
}

// Stops the watcher, then reports whether the time ran out before it was stopped.
bool FifoTrap::sprung() {
  mDone = true;
  if (mWatch.joinable()) mWatch.join();
  return mSprung;
}

// Run as root, fn runs in a forked child as uid and gid 65534. Only the low byte of its result
// survives, and 255 marks a failed privilege drop, so an fn returning 255 also reads as -1.
int runUnprivileged(const std::function<int()>& fn) {
  if (geteuid() != 0) return fn();
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    _exit(fn() & 0xff);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

TempDir::~TempDir() {
  // FTW_DEPTH removes children before their directory; FTW_PHYS removes symbolic links themselves
  // rather than following them.
  nftw(
      mPath.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// Depth-first over visible objects, descending only into group objects. EINA_LIST_FREE frees the
// member list as it walks, even after a match.
Evas_Object* findShownText(Evas_Object* root, const std::string& text) {
  if (!root || !evas_object_visible_get(root)) return nullptr;
  const char* type = evas_object_type_get(root);
  const char* shown = nullptr;
  if (type && !strcmp(type, "edje"))
    shown = edje_object_part_text_get(root, "elm.text");
  else if (type && !strcmp(type, "text"))
    shown = evas_object_text_text_get(root);
  if (shown && text == shown) return root;
  if (!efl_isa(root, efl_canvas_group_class_get())) return nullptr;
  Eina_List* members = evas_object_smart_members_get(root);
  Evas_Object* found = nullptr;
  void* member = nullptr;
  EINA_LIST_FREE(members, member) {
    if (!found) found = findShownText(static_cast<Evas_Object*>(member), text);
  }
  return found;
}

}  // namespace pictavo::test
