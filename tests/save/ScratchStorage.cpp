/*
 * Lets tests run against tmpfs file systems that really fill up or turn read-only, without
 * touching the machine's own mounts. A static initializer moves the process into its own mount
 * namespace before main. It first tries directly, then through a user namespace that maps the
 * caller to root. Each TmpfsMount mounts a sized tmpfs, can remount it read-only, and fills it
 * with one filler file down to a chosen free size. Every operation becomes a no-op or returns
 * false when the namespace or the mount could not be made.
 */
#include "tests/save/ScratchStorage.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pictavo::test {

namespace {

bool writeProcFile(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A short write counts as failure, just as a failed open does.
  const bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  close(fd);
  return ok;
}

// Mounts made from here on stay inside this program. A user namespace
// needs a process of one thread, hence before main.
bool enterPrivateMountNamespace() {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  // A plain mount namespace needs privilege. Without it, a user namespace is created together with
  // the mount namespace, and the current uid and gid are mapped to 0 inside it.
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // setgroups must be denied before an unprivileged process may write gid_map; its own result is
    // not checked.
    writeProcFile("/proc/self/setgroups", "deny");
    if (!writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  // Makes every mount recursively private, so tmpfs mounts made later do not propagate back to the
  // host.
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Static initialization runs before main, while the program still has a single thread.
const bool gPrivateMounts = enterPrivateMountNamespace();

std::string fillerOf(const std::string& dir) {
  return dir + "/.filler";
}

}  // namespace

bool mountsAvailable() {
  return gPrivateMounts;
}

TmpfsMount::TmpfsMount(const std::string& dir, size_t bytes) : mDir(dir) {
  if (!gPrivateMounts) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  // The size option caps the file system at bytes; on failure mMounted stays false and every later
  // call does nothing.
  mMounted = mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mMounted) perror("mount tmpfs");
}

TmpfsMount::~TmpfsMount() {
  // A lazy detach still succeeds while files on the mount are open.
  if (mMounted) umount2(mDir.c_str(), MNT_DETACH);
}

bool TmpfsMount::setReadOnly(bool readOnly) {
  unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV;
  if (readOnly) flags |= MS_RDONLY;
  // A remount replaces the flags, so nosuid and nodev are given again.
  return mMounted && mount(nullptr, mDir.c_str(), nullptr, flags, nullptr) == 0;
}

size_t TmpfsMount::available() const {
  struct statvfs st {};
  if (statvfs(mDir.c_str(), &st) != 0) return 0;
  return (size_t)st.f_bavail * st.f_frsize;
}

bool TmpfsMount::fillTo(size_t freeBytes) {
  const size_t now = available();
  // Fails if the space is already below the target. For example, with 1 MiB free and freeBytes 256
  // KiB, 768 KiB are written as twelve 64 KiB blocks.
  if (!mMounted || now < freeBytes) return false;
  FILE* f = fopen(fillerOf(mDir).c_str(), "ab");
  if (!f) return false;
  std::vector<char> block(64 * 1024, 'x');
  size_t left = now - freeBytes;
  while (left > 0) {
    const size_t n = left < block.size() ? left : block.size();
    if (fwrite(block.data(), 1, n, f) != n) break;
    left -= n;
  }
  // A write error leaves left above zero, so the result is false even when fclose succeeds.
  return fclose(f) == 0 && left == 0;
}

void TmpfsMount::freeSpace() {
  unlink(fillerOf(mDir).c_str());
}

}  // namespace pictavo::test
