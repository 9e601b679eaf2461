// Any bytes that start like a BMP file, through the BMP decoder.
#include "fuzz/DecodeTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::decodeAs(IMAGE_TYPE_BMP, data, size);
}
