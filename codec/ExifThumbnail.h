#pragma once
// The small preview JPEG that cameras store in a photo's EXIF block (about
// 160 x 120): decoded in a millisecond, it lets a screen show every photo
// at once while the full decodes run.

#include <string>

class Bitmap;

namespace BitmapFactory {

// The EXIF thumbnail of the JPEG at `path` in BGRA, as stored (turn it
// upright by *orientation, the photo's EXIF orientation or -1); null when
// the photo has none or it is damaged. Reads only the start of the file.
Bitmap* decodeExifThumbnail(const std::string& path, int* orientation);

}  // namespace BitmapFactory
