#include "platform/core/app_common.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/CLyLog.h"

namespace {

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char* withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return strdup(path.c_str());
}

bool makeDirs(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      std::string part = path.substr(0, pos);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return isDirectory(path);
}

// The folder of the running program ("" when the kernel does not say).
std::string executableDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, (size_t)n);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// A folder that holds compiled theme files is a resource directory; the
// check keeps a stray "res" folder beside some other program from counting.
bool isResourceDir(const std::string& path) {
  return isDirectory(path) && isDirectory(path + "/edje");
}

}  // namespace

extern "C" char* app_get_resource_path(void) {
  if (const char* env = getenv("PICTAVO_RES_DIR"); env && *env) {
    if (isDirectory(env)) return withSlash(env);
    LYLOG_E("PICTAVO_RES_DIR is not a folder: %s", env);
    return nullptr;
  }
  // Found beside the program, so an installed tree can move as a whole and
  // carries no path of the machine that built it: <prefix>/bin/pictavo uses
  // <prefix>/share/pictavo; in the build tree the program sits beside res/,
  // the tests and benchmarks one folder below it.
  const std::string exeDir = executableDir();
  if (!exeDir.empty()) {
    for (const char* relative : {"/../share/pictavo", "/res", "/../res"}) {
      const std::string candidate = exeDir + relative;
      if (isResourceDir(candidate)) return withSlash(candidate);
    }
  }
  LYLOG_E("No resource directory found beside %s", exeDir.c_str());
  return nullptr;
}

extern "C" char* app_get_data_path(void) {
  std::string base;
  if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = "/tmp";
  }
  std::string path = base + "/pictavo";
  if (!makeDirs(path)) {
    LYLOG_E("Cannot create data folder %s: %s", path.c_str(), strerror(errno));
    return nullptr;
  }
  return withSlash(path);
}
