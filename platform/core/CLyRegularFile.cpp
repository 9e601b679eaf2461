#include "platform/core/CLyRegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

CLyFileError fromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return LY_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return LY_FILE_PERMISSION_DENIED;
    case EISDIR:
    case ENXIO:
    case ENODEV:
      return LY_FILE_NOT_REGULAR;
    default:
      return LY_FILE_READ_ERROR;
  }
}

bool fail(CLyFileError* out, CLyFileError error) {
  if (out) *out = error;
  return false;
}

}  // namespace

bool CLyRegularFile::check(const char* path, CLyFileError* error) {
  if (!path || !*path) return fail(error, LY_FILE_NOT_FOUND);
  struct stat st;
  if (stat(path, &st) != 0) return fail(error, fromErrno(errno));
  if (!S_ISREG(st.st_mode)) return fail(error, LY_FILE_NOT_REGULAR);
  if (error) *error = LY_FILE_OK;
  return true;
}

int CLyRegularFile::open(const char* path, CLyFileError* error) {
  // The first look keeps a FIFO or a device from being opened at all (an
  // open may have effects of its own on a device); the non-blocking open and
  // the second look cover a file swapped for one in between.
  if (!check(path, error)) return -1;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    fail(error, fromErrno(errno));
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(error, LY_FILE_NOT_REGULAR);
    return -1;
  }
  // Reads of a regular file never block; clear the flag all the same, for
  // the libraries that look at it.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (error) *error = LY_FILE_OK;
  return fd;
}

FILE* CLyRegularFile::openStream(const char* path, CLyFileError* error) {
  const int fd = open(path, error);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    fail(error, LY_FILE_READ_ERROR);
  }
  return file;
}

bool CLyRegularFile::read(const char* path, std::string& content, size_t maxBytes, CLyFileError* error) {
  content.clear();
  const int fd = open(path, error);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail(error, LY_FILE_TOO_LARGE);
  }
  content.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::read(fd, &content[done], content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  content.resize(done);  // a file that shrank meanwhile gives what was there
  if (error) *error = LY_FILE_OK;
  return true;
}

const char* CLyRegularFile::describe(CLyFileError error) {
  switch (error) {
    case LY_FILE_OK:
      return "readable";
    case LY_FILE_NOT_FOUND:
      return "not found";
    case LY_FILE_NOT_REGULAR:
      return "not a regular file";
    case LY_FILE_PERMISSION_DENIED:
      return "permission denied";
    case LY_FILE_TOO_LARGE:
      return "too large";
    case LY_FILE_READ_ERROR:
      return "could not be read";
  }
  return "could not be read";
}
