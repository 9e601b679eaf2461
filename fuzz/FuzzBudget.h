#pragma once
// What every decoder fuzz target shares: the input as a file (in memory,
// reached by a path, as the decoders take paths), and the budgets checked
// around each decode. A budget overrun aborts, so libFuzzer keeps the
// input as a finding:
//   memory: the heap may not grow past what the decode reserved from the
//           decode budget (plus a small allowance for bookkeeping);
//   time:   the decode's CPU time may not exceed a few seconds plus an
//           allowance per pixel of the image (generous for the sanitizers'
//           slowdown; far below what a scan flood or an endless run-length
//           stream costs).

#include <sanitizer/allocator_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "codec/DecodeBudget.h"
#include "platform/core/dlog.h"

namespace fuzz {

namespace heap {
inline std::atomic<long long> live{0};
inline std::atomic<long long> peak{0};

inline void onMalloc(const volatile void*, size_t size) {
  const long long now = live += static_cast<long long>(size);
  long long seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}
inline void onFree(const volatile void* ptr) {
  if (ptr) live -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(ptr)));
}
}  // namespace heap

// Once per process: quiet logs, a smaller decode budget (so that the fuzzer
// meets its limits), and the heap hooks.
inline void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  dlog_set_min_priority(DLOG_SILENT);
  BitmapFactory::DecodeBudget::instance().setCapacity(64u << 20);
  __sanitizer_install_malloc_and_free_hooks(heap::onMalloc, heap::onFree);
}

// The input as a file: an in-memory file, reached through /proc/self/fd.
inline std::string asFile(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("fuzz-input", 0);
  if (fd < 0) abort();
  if (ftruncate(fd, 0) != 0) abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

inline double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Checks the budgets around one decode (construct before, check() after).
class Watch {
 public:
  Watch() : mBase(heap::live.load()), mStart(threadCpuSeconds()) {
    heap::peak = mBase;
    BitmapFactory::DecodeBudget::instance().resetPeak();
  }
  // `pixels`: the image's pixel count as its header claims (0 if unknown).
  // `kept`: bytes that legitimately outlive the decode's reservation (the
  // bitmap the caller allocated itself before a PNG decode, for one).
  void check(long long pixels, long long kept = 0) const {
    constexpr long long kAllowance = 1 << 20;
    const long long grew = heap::peak.load() - mBase;
    const long long reserved = static_cast<long long>(BitmapFactory::DecodeBudget::instance().peak());
    if (grew > reserved + kept + kAllowance) {
      fprintf(stderr, "memory budget overrun: the heap grew by %lld bytes, %lld were reserved\n", grew,
              reserved);
      abort();
    }
    const double seconds = threadCpuSeconds() - mStart;
    const double allowed = 3.0 + 2e-6 * static_cast<double>(pixels > 0 ? pixels : 0);
    if (seconds > allowed) {
      fprintf(stderr, "time budget overrun: %.2f s of CPU for %lld pixels (allowed %.2f s)\n", seconds,
              pixels, allowed);
      abort();
    }
  }

 private:
  long long mBase;
  double mStart;
};

}  // namespace fuzz
