// The EXIF orientation of a photo, in a file of its own: the decoder threads
// need it, and nothing else of the utilities. The codec reads it.
#include "codec/ExifOrientation.h"
#include "common/CLyUtil.h"
#include "platform/core/CLyLog.h"

int CLyUtil::getOrientation(const std::string& path) {
  if (path.empty()) return -1;
  const int orientation = BitmapFactory::readExifOrientation(path);
  if (orientation == BitmapFactory::EXIF_NO_DATA) {
    LYLOG_E("exif_data_new failed");
    return -1;
  }
  if (orientation == BitmapFactory::EXIF_NO_ORIENTATION) {
    LYLOG_E("get_entry failed");
    return -1;
  }
  LYLOG_W("orien %d", orientation);
  return orientation;
}
