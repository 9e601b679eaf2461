#pragma once
// What a saved collage carries besides its pixels: application segments
// written after the JPEG's start (an EXIF block, our own state segment), and
// reading them back. The reader walks only the header's marker segments and
// treats every length as hostile.

#include <cstddef>
#include <string>

namespace BitmapFactory {

// One application segment: its marker (0xE0 + n for APPn) and its bytes
// (at most kMaxSegmentBytes).
struct JpegSegment {
  int marker = 0;
  std::string data;
};

constexpr size_t kMaxSegmentBytes = 65533;
// The collage state: APP10 holding this identifier, a NUL, then the state.
constexpr int kStateMarker = 0xE0 + 10;
constexpr const char* kStateIdentifier = "PICTAVO-STATE";

// The EXIF segment (APP1) of a saved picture: orientation 1 (the pixels are
// upright), the software tag, DateTime (`saveTime`) and DateTimeOriginal
// (`dateTaken`), both "YYYY:MM:DD HH:MM:SS". Nothing else: no place, camera
// or owner field of the photos is carried over. False when libexif fails or
// a date is malformed.
bool buildExifSegment(const std::string& dateTaken, const std::string& saveTime, const std::string& software,
                      JpegSegment& out);

// A segment of `marker` holding `identifier`, a NUL and `payload`; false
// when it would exceed a segment's size.
bool makeSegment(int marker, const char* identifier, const std::string& payload, JpegSegment& out);

// The photo's EXIF DateTimeOriginal as "YYYY:MM:DD HH:MM:SS", or empty when
// it has none that reads as a date.
std::string readDateTaken(const std::string& path);

enum SegmentStatus {
  SEGMENT_FOUND,
  SEGMENT_ABSENT,     // a sound header without that segment
  SEGMENT_MALFORMED,  // lengths that overrun the data, a header cut short
  SEGMENT_NOT_JPEG,   // no JPEG start, or the file cannot be read
};

// The payload (after identifier and NUL) of the first `marker` segment that
// begins with `identifier`, among the marker segments before the first scan.
SegmentStatus findAppSegment(const unsigned char* data, size_t size, int marker, const char* identifier,
                             std::string& payload);
// The same from the first bytes of a regular file.
SegmentStatus readAppSegment(const std::string& path, int marker, const char* identifier,
                             std::string& payload);

}  // namespace BitmapFactory
