/*
 * Builds hidden temporary paths beside a save target and deletes such temporaries left behind by
 * processes that have stopped. pathFor puts the process id and a per-process counter into the
 * name. removeStale reads each name in a folder back through ownerOf and skips any that do not
 * parse. It then unlinks only the regular files owned by the effective user whose process no
 * longer runs.
 */
#include "control/CLySaveTemporary.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/CLyLog.h"

namespace {
constexpr const char kPart[] = ".part-";
constexpr const char kExtension[] = ".jpg";

// The process id in a temporary's name, or 0 when the name is not one of ours.
long ownerOf(const char* name) {
  if (name[0] != '.') return 0;
  const char* part = strstr(name + 1, kPart);
  if (!part) return 0;
  // The last ".part-": the target's own name may hold the text too.
  for (const char* next; (next = strstr(part + 1, kPart)) != nullptr;) part = next;
  char* end = nullptr;
  const long pid = strtol(part + sizeof kPart - 1, &end, 10);
  // The id must be positive and be followed by '-' and a digit. For example,
  // ".a.jpg.part-123-4.jpg" yields 123, while ".a.part-123.jpg" yields 0.
  if (pid <= 0 || *end != '-' || !isdigit(static_cast<unsigned char>(end[1]))) return 0;
  strtoul(end + 1, &end, 10);
  return strcmp(end, kExtension) == 0 ? pid : 0;
}

bool processRuns(long pid) {
  // Signal 0 only probes the process. EPERM means it exists but belongs to another user, so it
  // still counts as running. Our own pid is always treated as running.
  return pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
}  // namespace

std::string CLySaveTemporary::pathFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  std::string dir = ".", name = path;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    dir = path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  char suffix[64];
  // Ends in ".jpg" so the image saver picks the JPEG encoder.
  snprintf(suffix, sizeof suffix, "%s%d-%u%s", kPart, (int)getpid(), counter++, kExtension);
  return dir + "/." + name + suffix;
}

int CLySaveTemporary::removeStale(const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const long pid = ownerOf(entry->d_name);
    if (pid == 0 || processRuns(pid)) continue;
    const std::string path = (folder.empty() ? "." : folder) + "/" + entry->d_name;
    struct stat st;
    // lstat does not follow symlinks, so a link named like a temporary is never removed, and
    // neither is another user's file.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (unlink(path.c_str()) == 0) {
      LYLOG_W("Removed %s, left by an interrupted save", path.c_str());
      ++removed;
    }
  }
  closedir(dir);
  return removed;
}
