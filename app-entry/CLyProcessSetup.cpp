/*
 * Settles process state for the render command. It ignores SIGXFSZ and replaces an unusable HOME
 * with a private folder. It turns SIGTERM and SIGINT into CLyStopRequest calls, saving the
 * previous handling so releaseStopSignals can put it back.
 */
#include "app-entry/CLyProcessSetup.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/CLyStopRequest.h"

namespace {

bool usableFolder(const char* path) {
  struct stat st;
  // A null or empty path, a non-directory, or one this process cannot write to and search is not
  // usable.
  return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) && access(path, W_OK | X_OK) == 0;
}

// A folder of ours alone: made here with mode 0700, or found as a real
// folder (not a link) owned by this user that nobody else may enter.
bool privateFolder(const std::string& path, std::string& why) {
  // An existing path passes here only provisionally; the lstat below decides whether it may be
  // used.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    why = path + ": " + strerror(errno);
    return false;
  }
  struct stat st;
  // lstat does not follow links, so a symbolic link fails S_ISDIR; any group or other permission
  // bit also refuses the folder.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0) {
    why = path + " is not a private folder of this user";
    return false;
  }
  return true;
}

// The handling in place before the first takeStopSignals, put back by
// releaseStopSignals.
bool gTaken = false;
struct sigaction gTermBefore = {};
struct sigaction gIntBefore = {};

void onStopSignal(int signal) {
  CLyStopRequest::request(signal);
}

}  // namespace

void CLyProcessSetup::ignoreFileSizeSignal() {
  signal(SIGXFSZ, SIG_IGN);
}

bool CLyProcessSetup::ensureUsableHome(std::string& notice) {
  notice.clear();
  const char* home = getenv("HOME");
  if (usableFolder(home)) return true;
  const std::string was = home ? std::string("HOME (") + home + ")" : std::string("HOME (unset)");
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const std::string folder =
      usableFolder(runtime) ? std::string(runtime) + "/pictavo" : "/tmp/pictavo-" + std::to_string(geteuid());
  std::string why;
  if (!privateFolder(folder, why)) {
    notice = was + " is not a usable folder, and no private one could be made: " + why;
    return false;
  }
  setenv("HOME", folder.c_str(), 1);
  notice = was + " is not a usable folder; using " + folder + " for this run";
  return true;
}

void CLyProcessSetup::takeStopSignals() {
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Only the first call since the last release saves the previous actions. Calling again after
  // ecore_init therefore keeps the handling from before the toolkit, not the toolkit's.
  sigaction(SIGTERM, &action, gTaken ? nullptr : &gTermBefore);
  sigaction(SIGINT, &action, gTaken ? nullptr : &gIntBefore);
  gTaken = true;
}

void CLyProcessSetup::releaseStopSignals() {
  if (!gTaken) return;
  sigaction(SIGTERM, &gTermBefore, nullptr);
  sigaction(SIGINT, &gIntBefore, nullptr);
  gTaken = false;
}
