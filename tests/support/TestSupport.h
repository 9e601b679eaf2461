#pragma once
// Helpers shared by every test program.

#include <Evas.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pictavo::test {

// Failed WASSERTs throw this instead of stopping the program.
struct AssertionFired : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void installThrowingAssertHandler();

// Captures log lines while alive (all priorities, whatever the filter).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool contains(const std::string& text) const;
  size_t count(const std::string& text) const;
  std::vector<std::string> lines() const;
  void clear();

 private:
  static void sink(int prio, const char* tag, const char* msg, void* self);
  mutable std::mutex mMutex;
  std::vector<std::string> mLines;
};

// Creates $HOME with its parents: elementary keeps its run folder there, and
// the private home of a test run may not exist yet on a fresh build tree.
// The shared main calls it before any test.
bool ensureHomeFolder();

// Writes `bytes` as the whole file at `path`; reads a whole file ("" when missing).
bool writeFileBytes(const std::string& path, const std::string& bytes);
std::string readFileBytes(const std::string& path);

// Sets an environment variable for a scope and restores it afterwards
// (nullptr unsets it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string mName, mOld;
  bool mHad = false;
};

// elm_init once for the program, on the buffer engine (ELM_ENGINE=buffer).
void ensureElm();
void shutdownElm();

// The object inside `root` that shows `text` (an edje part "elm.text" or a
// text object), searched through the visible smart members; null if none.
Evas_Object* findShownText(Evas_Object* root, const std::string& text);

// A fresh, shown buffer-engine window of the given size; deleted by the caller.
Evas_Object* createTestWindow(int width = 720, int height = 1280);

// Runs the main loop for about `seconds`, or until `done` returns true.
void runMainLoop(double seconds);
template <typename Pred>
bool runMainLoopUntil(Pred done, double timeoutSeconds);
bool runMainLoopUntilImpl(bool (*done)(void*), void* data, double timeoutSeconds);

template <typename Pred>
bool runMainLoopUntil(Pred done, double timeoutSeconds) {
  return runMainLoopUntilImpl([](void* p) { return (*static_cast<Pred*>(p))(); }, &done, timeoutSeconds);
}

// A new empty temporary folder, removed with its content by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return mPath; }
  std::string file(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// A FIFO at `path`. Reading it blocks until a writer comes, so code that
// must never block on one is tested with it; should something still wait
// on it after `seconds`, the trap writes and closes its end, so the test
// fails (sprung()) instead of hanging.
class FifoTrap {
 public:
  explicit FifoTrap(const std::string& path, double seconds = 10);
  ~FifoTrap();
  FifoTrap(const FifoTrap&) = delete;
  FifoTrap& operator=(const FifoTrap&) = delete;
  // Whether anything had to be let go (call when the code under test returned).
  bool sprung();

 private:
  std::string mPath;
  std::atomic<bool> mDone{false};
  std::atomic<bool> mSprung{false};
  std::thread mWatch;
};

// Runs `fn` as a user other than root (the tests may run as root, for whom
// no file is unreadable): in a child process that drops to "nobody" when
// the process is root, directly otherwise. Returns what `fn` returned
// (0..255), or -1 when the child could not run.
int runUnprivileged(const std::function<int()>& fn);

}  // namespace pictavo::test
