/*
 * Keeps the stop request in two process-wide atomics: request records the signal and then sets the
 * flag, isRequested reads only the flag, and clear resets both.
 */
#include "platform/core/CLyStopRequest.h"

#include <atomic>

namespace {
// Lock-free atomics, so a signal handler may touch them.
std::atomic<int> gSignal{0};
std::atomic<bool> gRequested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the stop request is set from signal handlers");
}  // namespace

void CLyStopRequest::request(int signal) {
  // A zero signal keeps any earlier cause.
  if (signal != 0) gSignal.store(signal);
  gRequested.store(true);
}

bool CLyStopRequest::isRequested() {
  return gRequested.load(std::memory_order_relaxed);
}

int CLyStopRequest::signal() {
  return gSignal.load();
}

void CLyStopRequest::clear() {
  gRequested.store(false);
  gSignal.store(0);
}
