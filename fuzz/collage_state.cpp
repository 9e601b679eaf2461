// Feeds arbitrary bytes to the collage state reader twice: as the JSON text
// of a state, and as the header of a JPEG whose state segment is looked for
// and parsed. A state that parses must validate, survive its own JSON round
// trip unchanged, and yield a zoom that is a finite number; anything else
// that is not a clean refusal (crash, out-of-bounds access, undefined
// behaviour, a parse that accepts what validation refuses) is a fault.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codec/JpegMetadata.h"
#include "model/CLyCollageState.h"
#include "platform/core/dlog.h"

namespace {

void checkParsed(const CLyCollageState& state) {
  if (!state.validate()) abort();
  CLyCollageState again;
  if (!CLyCollageState::fromJson(state.toJson(), again) || !(again == state)) abort();
  for (const CLyCellState& cell : state.cells)
    if (!std::isfinite(cell.zoom())) abort();
}

void parse(const char* data, size_t size) {
  CLyCollageState state;
  std::string error;
  if (CLyCollageState::fromJson(data, size, state, &error))
    checkParsed(state);
  else if (error.empty())
    abort();  // every refusal says why
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dlog_set_min_priority(DLOG_SILENT);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  parse(reinterpret_cast<const char*>(data), size);
  std::string payload;
  if (BitmapFactory::findAppSegment(data, size, BitmapFactory::kStateMarker, BitmapFactory::kStateIdentifier,
                                    payload) == BitmapFactory::SEGMENT_FOUND) {
    if (payload.size() > size) abort();
    parse(payload.data(), payload.size());
  }
  return 0;
}
