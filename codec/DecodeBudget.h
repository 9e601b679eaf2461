#pragma once
// One memory budget for all decoding in the process. A decode reserves what
// the photo will need, computed from its header, before it allocates
// anything: a photo that does not fit now waits (first come, first served)
// until others are done; one that could never fit is refused at once. The
// decoders then hold their own allocations to what they reserved.

#include <cstddef>
#include <functional>

#include "codec/DecodeStatus.h"

namespace BitmapFactory {

struct _DecodeBudgetImpl;

class DecodeBudget {
 public:
  // Room for one 100-million-pixel progressive JPEG's working memory at a
  // time, or several ordinary photos at once, with the decoded pictures and
  // the rest of the program still well below half a gigabyte.
  static constexpr size_t kDefaultCapacity = 192u << 20;

  static DecodeBudget& instance();

  // Waits until `bytes` fit. DECODE_OK (reserved), DECODE_NO_MEMORY when
  // `bytes` exceeds the whole capacity, or DECODE_CANCELLED when `stop`
  // turns true while waiting (it is asked every few milliseconds).
  DecodeStatus reserve(size_t bytes, const std::function<bool()>& stop);
  void release(size_t bytes);

  size_t capacity() const;
  // Changes the capacity (tests, fuzzing); waiting decodes look again.
  void setCapacity(size_t bytes);
  size_t inUse() const;
  // The most ever reserved at once since the last reset.
  size_t peak() const;
  void resetPeak();

 private:
  DecodeBudget();
  _DecodeBudgetImpl* _pImpl;
};

// A reservation released when it goes out of scope.
class DecodeReservation {
 public:
  DecodeReservation(size_t bytes, const std::function<bool()>& stop)
      : mBytes(bytes), mStatus(DecodeBudget::instance().reserve(bytes, stop)) {}
  ~DecodeReservation() {
    if (mStatus == DECODE_OK) DecodeBudget::instance().release(mBytes);
  }
  DecodeReservation(const DecodeReservation&) = delete;
  DecodeReservation& operator=(const DecodeReservation&) = delete;
  DecodeStatus status() const { return mStatus; }
  size_t bytes() const { return mBytes; }

 private:
  size_t mBytes;
  DecodeStatus mStatus;
};

}  // namespace BitmapFactory
