/*
 * Parses one handler of a grid cell from JSON: its position, base cell, direction, and per-image
 * horizontal and vertical variation pairs. Any unusable value throws CLyStyleParseError, so a
 * half-parsed handler is never kept. getImageVariation later turns a drag (dx, dy) into per-edge
 * deltas for one image, with signs taken from the direction.
 */
#include "model/style/CLyGridHandlerInfo.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "common/CLyFloatRectangle.h"
#include "misc/JSONArray.h"
#include "misc/JSONObject.h"
#include "model/style/CLyStyleParseError.h"
#include "platform/core/CLyLog.h"

namespace {

// Two-letter directions match in either order. Unknown text logs an error and yields 0, which
// leaves both signs negative in getImageVariation.
int32_t parseDirection(const std::string& text) {
  static const struct {
    const char* name;
    int32_t flags;
  } kDirections[] = {
      {"R", CLyGridHandlerInfo::kDirR},
      {"L", CLyGridHandlerInfo::kDirL},
      {"U", CLyGridHandlerInfo::kDirU},
      {"D", CLyGridHandlerInfo::kDirD},
      {"RU", CLyGridHandlerInfo::kDirR | CLyGridHandlerInfo::kDirU},
      {"UR", CLyGridHandlerInfo::kDirR | CLyGridHandlerInfo::kDirU},
      {"RD", CLyGridHandlerInfo::kDirR | CLyGridHandlerInfo::kDirD},
      {"DR", CLyGridHandlerInfo::kDirR | CLyGridHandlerInfo::kDirD},
      {"LU", CLyGridHandlerInfo::kDirL | CLyGridHandlerInfo::kDirU},
      {"UL", CLyGridHandlerInfo::kDirL | CLyGridHandlerInfo::kDirU},
      {"LD", CLyGridHandlerInfo::kDirL | CLyGridHandlerInfo::kDirD},
      {"DL", CLyGridHandlerInfo::kDirL | CLyGridHandlerInfo::kDirD},
  };
  for (const auto& d : kDirections) {
    if (text == d.name) return d.flags;
  }
  LYLOG_E("Failed to get direction");
  return 0;
}

// A number the geometry can use; NaN and infinities would poison every
// later computation, so the file is refused instead.
float finiteFloat(double value, const char* what) {
  // Values above 1e6 in magnitude are refused as well as NaN and infinities.
  if (!std::isfinite(value) || std::fabs(value) > 1.0e6) {
    LYLOG_E("%s is not a usable number", what);
    throw CLyStyleParseError("number out of range");
  }
  return static_cast<float>(value);
}

// Reads "h_variation" or "v_variation" into table; at most kMaxImages pairs.
void readVariation(const JSONObject* object, const char* key, float (*table)[2]) {
  std::unique_ptr<JSONArray> pArray(object->getArray(key));
  if (!pArray) {
    LYLOG_E("hVariation is null! pArray is nullptr!");
    throw CLyStyleParseError("variation missing");
  }
  const int length = pArray->getLength();
  // This check keeps the loop within the kMaxImages rows of the table.
  if (length > CLyGridHandlerInfo::kMaxImages) {
    LYLOG_E("%s has %d entries, at most %d are allowed", key, length, CLyGridHandlerInfo::kMaxImages);
    throw CLyStyleParseError("variation too long");
  }
  for (int i = 0; i < length; ++i) {
    std::unique_ptr<JSONArray> pArray2(pArray->getArray(i));
    if (!pArray2) {
      LYLOG_E("pArray2 is nullptr!");
      throw CLyStyleParseError("variation entry is not an array");
    }
    // Only the first two numbers of an entry are read, and a shorter entry leaves the remaining
    // slots unwritten.
    const int count = pArray2->getLength() < 2 ? pArray2->getLength() : 2;
    for (int j = 0; j < count; ++j) table[i][j] = finiteFloat(pArray2->getDouble(j), key);
  }
}

}  // namespace

CLyGridHandlerInfo::CLyGridHandlerInfo(const JSONObject* object) {
  if (!object) {
    LYLOG_E("object is nullptr!");
    throw CLyStyleParseError("handler object missing");
  }
  mX = finiteFloat(object->getDouble("x"), "x");
  mY = finiteFloat(object->getDouble("y"), "y");
  mBaseImageId = object->getInt("base_image_id");
  mDirection = parseDirection(object->getString("direction"));
  readVariation(object, "h_variation", mHVariation);
  readVariation(object, "v_variation", mVVariation);
  mImageCount = object->getInt("image_count");
  // getImageVariation indexes the variation tables by image up to mImageCount, so this value must
  // stay within kMaxImages.
  if (mImageCount < 0 || mImageCount > kMaxImages) {
    LYLOG_E("image_count(%d) is invalid!", mImageCount);
    throw CLyStyleParseError("image_count out of range");
  }
}

// The base image id is returned as the image index.
bool CLyGridHandlerInfo::getPostion(float* x, float* y, int* pImageIndex) const {
  if (!x || !y || !pImageIndex) {
    LYLOG_E("x = %p, y = %p, pImageIndex = %p", static_cast<void*>(x), static_cast<void*>(y),
            static_cast<void*>(pImageIndex));
    return false;
  }
  *x = mX;
  *y = mY;
  *pImageIndex = mBaseImageId;
  return true;
}

void CLyGridHandlerInfo::getImageVariation(int nImageIndex, float dx, float dy,
                                           CLyFloatRectangle* p_rectVariation) const {
  if (!p_rectVariation) {
    LYLOG_E("p_rectVariation is nullptr!");
    return;
  }
  // A rejected call returns without touching the output, so a rectangle the caller zeroed stays
  // zero.
  if (nImageIndex < 0 || nImageIndex >= mImageCount) {
    LYLOG_E("nImageIndex(%d) is incorrect!", nImageIndex);
    return;
  }
  // Example: direction LU makes sh and sv both -1. An h_variation pair of {0.5, -1} with dx 0.1
  // then gives x1 -0.05 and x2 0.1.
  const float sh = (mDirection & kDirR) ? 1.0f : -1.0f;
  const float sv = (mDirection & kDirD) ? 1.0f : -1.0f;
  // Element 0 of each pair becomes the leading-edge shift (x1 or y1), and element 1 becomes the
  // width change (x2 or y2), which is how CLySizeModifierInter::variation reads them.
  p_rectVariation->set(sh * mHVariation[nImageIndex][0] * dx, sv * mVVariation[nImageIndex][0] * dy,
                       sh * mHVariation[nImageIndex][1] * dx, sv * mVVariation[nImageIndex][1] * dy);
}
