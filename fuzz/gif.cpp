// Any bytes that start like a GIF file, through the GIF decoder.
#include "fuzz/DecodeTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::decodeAs(IMAGE_TYPE_GIF, data, size);
}
