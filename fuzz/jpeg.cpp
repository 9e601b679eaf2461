// Any bytes that start like a JPEG file, through the JPEG decoder.
#include "fuzz/DecodeTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::decodeAs(IMAGE_TYPE_JPEG, data, size);
}
