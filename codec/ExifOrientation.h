#pragma once
// The EXIF orientation tag of a photo. Only the start of the file is read
// (the EXIF block of a JPEG sits near its beginning), through an open that
// never blocks, and the data is taken as stored: an orientation kept only in
// IFD 1 still counts.

#include <cstddef>
#include <string>

namespace BitmapFactory {

enum : int {
  EXIF_NO_DATA = -1,         // no EXIF block (or the file cannot be read)
  EXIF_NO_ORIENTATION = -2,  // an EXIF block without a readable orientation
};

// The orientation value as stored (1 to 8 in a sound file, other values
// passed through), or one of the negative codes above.
int readExifOrientation(const std::string& path);
// The same from the file's first bytes.
int readExifOrientation(const unsigned char* data, size_t size);

}  // namespace BitmapFactory
