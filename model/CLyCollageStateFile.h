#pragma once
// The collage state in and out of files: what a saved collage JPEG carries
// (its EXIF block and the state segment), reading the state back, and
// checking that the photos a state names are still the photos it was made
// from.

#include <ctime>
#include <string>
#include <vector>

#include "codec/JpegMetadata.h"
#include "model/CLyCollageState.h"

namespace CLyCollageStateFile {

constexpr const char* kSoftware = "Pictavo";

// A short fingerprint of the file's content (the first 16 hex digits of its
// SHA-256), empty when it cannot be read. Remembered per file identity, size
// and time of change, so saving again does not read the photos again.
std::string fingerprint(const std::string& path);

// The segments of a saved collage: EXIF (DateTimeOriginal the newest date
// taken among the photos, else `now`; orientation 1; the software tag) and,
// when the state is valid and fits, the state with the photos' fingerprints.
std::vector<BitmapFactory::JpegSegment> segmentsFor(const CLyCollageState& state, time_t now);

enum ReadResult {
  READ_OK,
  READ_NONE,  // a picture without a state (or not a JPEG)
  READ_BAD,   // a state segment that does not hold a valid state
};
// The state a collage JPEG carries; the reason of a failure goes to `error`.
ReadResult read(const std::string& path, CLyCollageState& state, std::string* error = nullptr);
// A state from a JSON file (--state FILE.json) or from a collage JPEG.
bool load(const std::string& path, CLyCollageState& state, std::string* error = nullptr);

// Empties every cell whose photo is gone, is no regular file, or has another
// fingerprint than the state names; returns how many.
int dropMissingPhotos(CLyCollageState& state);

}  // namespace CLyCollageStateFile
