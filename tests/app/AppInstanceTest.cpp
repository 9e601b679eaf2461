// One running instance per user: later starts of the real program hand their
// photos to this process (which claims the instance as the app would) and
// exit 0; a socket left by a killed instance is replaced; another runtime
// folder is another world.
#include "platform/app_instance.h"

#include <Ecore.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using pictavo::test::TempDir;

// Starts the program with `args` in `cwd`, with XDG_RUNTIME_DIR = runtime.
pid_t spawnProgram(const std::string& runtime, const std::string& cwd, const std::vector<std::string>& args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.emplace_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + runtime);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* bin = getenv("PICTAVO_BIN");
  std::string program = bin ? bin : "";
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs the main loop until the child ends; its exit status, or -1.
int waitWhileServing(pid_t pid, double timeout) {
  int status = 0;
  bool done = pictavo::test::runMainLoopUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
  if (!done) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Listener {
  std::vector<std::vector<std::string>> requests;
  void listen() {
    ASSERT_TRUE(app_instance_listen([this](const std::vector<std::string>& p) { requests.push_back(p); }));
  }
};

AppInstanceRole claimHere() {
  char name[] = "pictavo";
  char* argv[] = {name, nullptr};
  return app_instance_claim_or_hand_off(1, argv);
}

}  // namespace

TEST(AppInstanceTest, LaterStartsHandTheirPhotosToTheRunningInstance) {
  pictavo::test::ensureElm();
  TempDir runtime, photos;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ASSERT_EQ(claimHere(), AppInstanceRole::PRIMARY);
  Listener listener;
  listener.listen();

  // Relative paths with spaces and non-ASCII letters arrive absolute; files
  // need not exist (the view reports those).
  pid_t pid = spawnProgram(runtime.path(), photos.path(), {"dir with space/ünï.jpg", "/abs/b.jpg"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(waitWhileServing(pid, 20), 0);
  ASSERT_EQ(listener.requests.size(), 1u);
  EXPECT_EQ(listener.requests[0],
            (std::vector<std::string>{photos.path() + "/dir with space/ünï.jpg", "/abs/b.jpg"}));

  // Without photos the running window is only raised.
  pid = spawnProgram(runtime.path(), photos.path(), {});
  EXPECT_EQ(waitWhileServing(pid, 20), 0);
  ASSERT_EQ(listener.requests.size(), 2u);
  EXPECT_TRUE(listener.requests[1].empty());

  // A killed instance leaves its socket file behind, with nobody listening:
  // the next claim must replace it rather than hand off into the void.
  app_instance_release();
  const std::string socketPath = app_instance_runtime_dir() + "/instance.socket";
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // the file stays, refusing connections
  }
  ASSERT_EQ(claimHere(), AppInstanceRole::PRIMARY);
  listener.listen();
  pid = spawnProgram(runtime.path(), photos.path(), {"/abs/c.jpg"});
  EXPECT_EQ(waitWhileServing(pid, 20), 0);
  ASSERT_EQ(listener.requests.size(), 3u);
  EXPECT_EQ(listener.requests[2], std::vector<std::string>{"/abs/c.jpg"});

  // Another runtime folder (another user, another session) never reaches
  // us: that start becomes an instance of its own (from home: it waits in
  // its picker) and keeps running.
  TempDir otherRuntime;
  pid = spawnProgram(otherRuntime.path(), photos.path(), {});
  EXPECT_EQ(waitWhileServing(pid, 1.5), -1) << "a second world's start must not hand off";
  EXPECT_EQ(listener.requests.size(), 3u);

  app_instance_release();
  unsetenv("XDG_RUNTIME_DIR");
}
