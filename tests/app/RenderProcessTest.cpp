// The render command as a whole process: what signals, the file size limit
// and an unusable home folder do to it, and what it says about photos it
// skips. The program under test is $PICTAVO_BIN.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {

struct ProcessRun {
  int status = -1;  // exit status, or 128 + the signal that killed it
  std::string err;  // all it wrote to stderr
};

// Runs `pictavo --render ARGS` with extra environment variables; `setup`
// runs in the child before exec; `onLine` sees each stderr line as it comes
// (with the child's pid).
ProcessRun renderProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                         const std::function<void()>& setup = nullptr,
                         const std::function<void(const std::string&, pid_t)>& onLine = nullptr) {
  ProcessRun run;
  const char* bin = getenv("PICTAVO_BIN");
  if (!bin) {
    ADD_FAILURE() << "PICTAVO_BIN is not set";
    return run;
  }
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (setup) setup();
    std::vector<std::string> all = {bin, "--render"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin, argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string line;
  char c;
  while (read(pipeFds[0], &c, 1) == 1) {
    run.err += c;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (onLine) onLine(line, pid);
    line.clear();
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Names in `dir` that start with `prefix`.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

class RenderProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    photo = dir.file("photo.jpg");
    ASSERT_TRUE(writeJpeg(photo, 2000, 1500, photoLike(21)));
    out = dir.file("out.jpg");
  }
  std::vector<std::string> sixPhotos() const { return {out, photo, photo, photo, photo, photo, photo}; }
  TempDir dir;
  std::string photo, out;
};

}  // namespace

// SIGTERM and SIGINT once went to the toolkit, which ignored them: the
// collage was written anyway. They now stop the command, with nothing left
// behind, also when the parent ignores SIGINT (a background job).
TEST_F(RenderProcess, StopSignalsLeaveNothingBehind) {
  struct Case {
    int signal;
    bool parentIgnores;
  };
  for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGINT, true}}) {
    bool sent = false;
    // Sent once the decoding has started (PICTAVO_RENDER_TIMES marks each step).
    const ProcessRun run = renderProcess(
        sixPhotos(), {"PICTAVO_RENDER_TIMES=1"}, [&] { signal(SIGINT, c.parentIgnores ? SIG_IGN : SIG_DFL); },
        [&](const std::string& line, pid_t pid) {
          if (!sent && line.find("pictavo: plan") == 0) sent = kill(pid, c.signal) == 0;
        });
    ASSERT_TRUE(sent) << run.err;
    EXPECT_EQ(run.status, 128 + c.signal) << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    EXPECT_TRUE(filesStartingWith(dir.path(), ".out.jpg").empty());
  }
}

// A write past the file size limit once killed the command (SIGXFSZ) and
// left its temporary file. Now the write fails cleanly, and the next run
// removes what a killed one left.
TEST_F(RenderProcess, FileSizeLimitFailsCleanlyAndLeftoversGo) {
  const ProcessRun limited = renderProcess(sixPhotos(), {"PICTAVO_LOG_LEVEL=E"}, [] {
    const rlimit small = {20000, 20000};
    setrlimit(RLIMIT_FSIZE, &small);
  });
  EXPECT_EQ(limited.status, 1) << limited.err;
  EXPECT_NE(limited.err.find("File too large"), std::string::npos)
      << limited.err;  // the failing step's reason
  EXPECT_NE(access(out.c_str(), F_OK), 0);
  EXPECT_TRUE(filesStartingWith(dir.path(), ".out.jpg").empty());

  // Leftovers: one of a process that is gone, one of a running process.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = ".out.jpg.part-" + std::to_string(gone) + "-0.jpg";
  const std::string alive = ".out.jpg.part-" + std::to_string(getpid()) + "-3.jpg";
  ASSERT_TRUE(writeBytes(dir.file(dead), {0xFF, 0xD8}));
  ASSERT_TRUE(writeBytes(dir.file(alive), {0xFF, 0xD8}));
  ASSERT_TRUE(writeBytes(dir.file(".other.jpg.part-x.jpg"), {1}));
  const ProcessRun run = renderProcess(sixPhotos());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(access(dir.file(dead).c_str(), F_OK), 0);
  EXPECT_EQ(access(dir.file(alive).c_str(), F_OK), 0);
  EXPECT_EQ(access(dir.file(".other.jpg.part-x.jpg").c_str(), F_OK), 0);
}

// HOME=/dev/null once aborted inside the toolkit (exit 134).
TEST_F(RenderProcess, UnusableHomeIsReplacedAndSaidSo) {
  TempDir runtime;
  const ProcessRun run =
      renderProcess({out, photo, photo}, {"HOME=/dev/null", "XDG_RUNTIME_DIR=" + runtime.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("HOME (/dev/null) is not a usable folder; using " + runtime.path() + "/pictavo"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(access(out.c_str(), F_OK), 0);
}

// Skipped photos once all read "not a photo that can be decoded".
TEST_F(RenderProcess, SkippedPhotosSayWhy) {
  ASSERT_TRUE(writeBytes(dir.file("text.jpg"), {'h', 'e', 'l', 'l', 'o'}));
  FifoTrap fifo(dir.file("fifo.jpg"));
  const ProcessRun run = renderProcess(
      {out, photo, dir.file("missing.jpg"), dir.path(), dir.file("fifo.jpg"), dir.file("text.jpg"), photo});
  EXPECT_FALSE(fifo.sprung());
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& expected : std::vector<std::string>{
           "missing.jpg: not found", dir.path() + ": not a regular file", "fifo.jpg: not a regular file",
           "text.jpg: not an image format Pictavo reads"})
    EXPECT_NE(run.err.find(expected), std::string::npos) << expected << "\n" << run.err;
}
