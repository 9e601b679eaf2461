#pragma once
// Storage that really fills up or turns read-only: small tmpfs mounts in a
// mount namespace of this test program's own, entered before main while
// the program has one thread (as root, or through a user namespace). Where
// the machine allows neither, mountsAvailable() is false and the tests that
// need it skip.

#include <cstddef>
#include <string>

namespace pictavo::test {

bool mountsAvailable();

class TmpfsMount {
 public:
  // Mounts a tmpfs of `bytes` at `dir` (made with its parents).
  TmpfsMount(const std::string& dir, size_t bytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool ok() const { return mMounted; }
  bool setReadOnly(bool readOnly);
  // Fills the file system with one file until about `freeBytes` are left
  // (whole pages); freeSpace() deletes it again.
  bool fillTo(size_t freeBytes);
  void freeSpace();
  // Bytes available as statvfs reports them.
  size_t available() const;

 private:
  std::string mDir;
  bool mMounted = false;
};

}  // namespace pictavo::test
