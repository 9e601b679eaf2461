/*
 * Keeps one process-wide count of reserved decode bytes against a capacity, guarded by a mutex,
 * with a queue of waiting requests kept oldest first. reserve waits until its request is first in
 * the queue and fits, and asks the stop callback every 20 ms. release, setCapacity and each
 * granted request wake all waiters so they check again. Each reserve that returns DECODE_OK needs
 * a matching release of the same size.
 */
#include "codec/DecodeBudget.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

#include "codec/CodecLog.h"

namespace BitmapFactory {

struct _DecodeBudgetImpl {
  mutable std::mutex mutex;
  std::condition_variable changed;
  size_t capacity = DecodeBudget::kDefaultCapacity;
  size_t used = 0;
  size_t peak = 0;
  std::list<size_t> queue;  // waiting reservations, oldest first
};

DecodeBudget::DecodeBudget() : _pImpl(new _DecodeBudgetImpl()) {}

DecodeBudget& DecodeBudget::instance() {
  // Never destroyed: decoder threads may still release while the process ends.
  static DecodeBudget* budget = new DecodeBudget();
  return *budget;
}

DecodeStatus DecodeBudget::reserve(size_t bytes, const std::function<bool()>& stop) {
  std::unique_lock<std::mutex> lock(_pImpl->mutex);
  if (bytes > _pImpl->capacity) {
    IVLOG_E("%zu MB needed, the budget holds %zu MB", bytes >> 20, _pImpl->capacity >> 20);
    return DECODE_NO_MEMORY;
  }
  // The request joins the queue before any fit check, so a later small request cannot jump ahead.
  // Example: capacity 192 MB with 150 MB used. A asks for 100 MB and waits first in line. B then
  // asks for 10 MB, which would fit, but still waits behind A.
  auto self = _pImpl->queue.insert(_pImpl->queue.end(), bytes);
  for (;;) {
    if (bytes > _pImpl->capacity) {  // the capacity shrank meanwhile
      _pImpl->queue.erase(self);
      _pImpl->changed.notify_all();
      return DECODE_NO_MEMORY;
    }
    if (self == _pImpl->queue.begin() && _pImpl->used + bytes <= _pImpl->capacity) break;
    if (stop && stop()) {
      _pImpl->queue.erase(self);
      _pImpl->changed.notify_all();
      return DECODE_CANCELLED;
    }
    // A stop may come from a signal handler, which cannot wake us.
    _pImpl->changed.wait_for(lock, std::chrono::milliseconds(20));
  }
  _pImpl->queue.erase(self);
  _pImpl->used += bytes;
  _pImpl->peak = std::max(_pImpl->peak, _pImpl->used);
  _pImpl->changed.notify_all();  // the next in line may fit too
  return DECODE_OK;
}

void DecodeBudget::release(size_t bytes) {
  std::lock_guard<std::mutex> lock(_pImpl->mutex);
  // Clamped, so releasing more than is held leaves used at 0 instead of wrapping around.
  _pImpl->used -= std::min(bytes, _pImpl->used);
  _pImpl->changed.notify_all();
}

size_t DecodeBudget::capacity() const {
  std::lock_guard<std::mutex> lock(_pImpl->mutex);
  return _pImpl->capacity;
}

void DecodeBudget::setCapacity(size_t bytes) {
  std::lock_guard<std::mutex> lock(_pImpl->mutex);
  _pImpl->capacity = bytes;
  _pImpl->changed.notify_all();
}

size_t DecodeBudget::inUse() const {
  std::lock_guard<std::mutex> lock(_pImpl->mutex);
  return _pImpl->used;
}

size_t DecodeBudget::peak() const {
  std::lock_guard<std::mutex> lock(_pImpl->mutex);
  return _pImpl->peak;
}

void DecodeBudget::resetPeak() {
  std::lock_guard<std::mutex> lock(_pImpl->mutex);
  // The peak restarts from what is still reserved, not from zero.
  _pImpl->peak = _pImpl->used;
}

}  // namespace BitmapFactory
