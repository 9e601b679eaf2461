// Any bytes that start like a WBMP file, through the WBMP decoder.
#include "fuzz/DecodeTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::decodeAs(IMAGE_TYPE_WBMP, data, size);
}
