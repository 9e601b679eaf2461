#include "model/CLyImageDecoderThread.h"

#include <algorithm>

#include "codec/BitmapFactory.h"
#include "common/CLyAppData.h"
#include "common/CLyUtil.h"
#include "model/CLyDecodePrefetch.h"
#include "model/ILyMultiGridListener.h"
#include "platform/core/CLyLog.h"

CLyImageDecoderThread::~CLyImageDecoderThread() {
  // Join here, while run() and the fields it reads still exist.
  join();
}

bool CLyImageDecoderThread::set(int index, const std::string& path, ILyMultiGridListener* listener) {
  mIndex = index;
  mPath = path;
  mListener = listener;
  return true;
}

void CLyImageDecoderThread::setMaxDecodingSize(float width, float height) {
  LYLOG_D("max size: %f %f", width, height);
  mMaxDecodingWidth = width;
  mMaxDecodingHeight = height;
}

void CLyImageDecoderThread::setCoverSize(float width, float height) {
  mCoverWidth = width > 0 ? width : 0.0f;
  mCoverHeight = height > 0 ? height : 0.0f;
}

void CLyImageDecoderThread::computeCoverTarget(int w, int h, int orientation, float coverW, float coverH,
                                               int* targetW, int* targetH) {
  if (w < 1 || h < 1 || coverW <= 0 || coverH <= 0) return;
  const bool turned = isTransposed(orientation);
  // Only the 1/8, 1/4 and 1/2 scales: libjpeg-turbo has vector code for
  // their inverse DCTs, while 3/8, 5/8... run in plain C and cost more than
  // their fewer pixels save (9% more instructions for six 12 MP photos at
  // 3/8 than at 1/2).
  for (int m = 1; m < 8; m *= 2) {
    // libjpeg's scaled size: the image size times m / 8, rounded up.
    const int sw = (int)(((long long)w * m + 7) / 8), sh = (int)(((long long)h * m + 7) / 8);
    const int uw = turned ? sh : sw, uh = turned ? sw : sh;
    if (uw < coverW || uh < coverH) continue;
    if (sw < *targetW && sh < *targetH) {
      *targetW = sw;
      *targetH = sh;
    }
    return;
  }
}

CLyImageDecoderThread::Upright CLyImageDecoderThread::uprightFor(int orientation) {
  switch (orientation) {
    case 2:
      return {true, 0};
    case 3:
      return {false, 2};
    case 4:
      return {true, 2};
    case 5:
      return {true, 3};
    case 6:
      return {false, 1};
    case 7:
      return {true, 1};
    case 8:
      return {false, 3};
    default:
      return {false, 0};
  }
}

bool CLyImageDecoderThread::isTransposed(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

void CLyImageDecoderThread::computeTarget(int w, int h, int orientation, float maxW, float maxH, int* targetW,
                                          int* targetH) {
  // The codec decodes nothing of kMaxDecodeSide or more per side: a larger
  // screen gets the largest size it accepts.
  const float codecLimit = static_cast<float>(BitmapFactory::kMaxDecodeSide - 1);
  maxW = std::min(maxW, codecLimit);
  maxH = std::min(maxH, codecLimit);
  // A photo stored turned by a quarter is compared with the limits exchanged.
  float limitW = maxW, limitH = maxH;
  if (isTransposed(orientation)) {
    LYLOG_D("Image is rotated");
    limitW = maxH;
    limitH = maxW;
  }
  LYLOG_D("decodingMaxWidth / decodingMaxHeight : %.3f %.3f", limitW, limitH);
  const float sw = w > limitW ? limitW / w : 1.0f;
  const float sh = h > limitH ? limitH / h : 1.0f;
  LYLOG_D("widthScale / heightScale : %.3f %.3f", sw, sh);
  float tw = static_cast<float>(w), th = static_cast<float>(h);
  if (sw != 1.0f || sh != 1.0f) {
    const float s = sw < sh ? sw : sh;
    tw = w * s;
    th = h * s;
  }
  LYLOG_D("orgWidth / orgHeight : %d %d <-->  width / hight : %.3f %.3f", w, h, tw, th);
  // Truncated, but a product that lands a hair below a whole number (719.9999
  // for 720) keeps that number, and a sliver of a picture keeps one pixel.
  const int iw = static_cast<int>(tw + 0.001f), ih = static_cast<int>(th + 0.001f);
  *targetW = iw < 1 ? 1 : iw;
  *targetH = ih < 1 ? 1 : ih;
}

void CLyImageDecoderThread::cancel() {
  mCancel.store(true);
}

void CLyImageDecoderThread::_finish(Bitmap* bitmap, DecodeStatus why) {
  mStatus.store(bitmap ? DECODE_OK : why);
  if (!bitmap) {
    LYLOG_W("photo %d refused: %s", mIndex, BitmapFactory::decodeStatusText(why));
    mListener->onDecodeRefused(mIndex, why);
  }
  mListener->onInvalidateMultiGrid(mIndex, bitmap);
  LYLOG_D("Run end");
}

Bitmap* CLyImageDecoderThread::_decode(int type, int width, int height, DecodeStatus& why) {
  DecodeOptions options;
  options.colorFormat = BITMAP_FORMAT_BGRA;
  options.cancel = &mCancel;
  Bitmap* bitmap = nullptr;
  if (type != IMAGE_TYPE_PNG) {
    bitmap = BitmapFactory::decodeFile(mPath, options, width, height, 0);
    why = options.status;
    return bitmap;
  }
  // The PNG path is serialised across all decoder threads.
  CLyAppData::lock();
  int result = BitmapFactory::initPNGFile(options, mPath);
  LYLOG_D("nResult = %d", result);
  if (result == 1) {
    bitmap = BitmapFactory::createBitmap(width, height, BITMAP_FORMAT_BGRA);
    if (!bitmap) options.status = DECODE_NO_MEMORY;
  }
  if (!bitmap) {
    LYLOG_E("mDecodeBitmap is NULL!");
  } else {
    result = BitmapFactory::decodePNG(options, *bitmap, width, height);
    if (result != 1) {
      LYLOG_E("nResult = %d", result);
      delete bitmap;
      bitmap = nullptr;
    }
  }
  CLyAppData::unlock();
  why = options.status;
  return bitmap;
}

void CLyImageDecoderThread::run() {
  LYLOG_D("Run start[%d]", mIndex);
  if (!mListener) {
    LYLOG_E("Invalid listener");
    return;
  }
  Bitmap* prefetched = nullptr;
  DecodeStatus prefetchedWhy = DECODE_OK;
  if (mPrefetchAllowed && mCoverWidth <= 0 &&
      CLyDecodePrefetch::getInstance().take(mPath, mMaxDecodingWidth, mMaxDecodingHeight, &prefetched,
                                            &prefetchedWhy)) {
    LYLOG_D("Photo %d came from the prefetch", mIndex);
    _finish(prefetched, prefetchedWhy);
    return;
  }
  DecodeOptions header;
  header.cancel = &mCancel;
  const int parsed = BitmapFactory::parseImage(mPath, header);
  const bool supported =
      BitmapFactory::isSupportedType(header.imageType) || header.imageType == IMAGE_TYPE_PNG;
  LYLOG_D("bSupported = %d", supported);
  if (parsed != 1 || !supported) {
    _finish(nullptr, parsed != 1 ? header.status : DECODE_UNKNOWN_FORMAT);
    return;
  }

  const int orientation = CLyUtil::getOrientation(mPath);
  int width = 0, height = 0;
  computeTarget(header.outWidth, header.outHeight, orientation, mMaxDecodingWidth, mMaxDecodingHeight, &width,
                &height);
  if (header.imageType == IMAGE_TYPE_JPEG)
    computeCoverTarget(header.outWidth, header.outHeight, orientation, mCoverWidth, mCoverHeight, &width,
                       &height);

  DecodeStatus why = DECODE_OK;
  Bitmap* bitmap = _decode(header.imageType, width, height, why);
  if (bitmap) {
    LYLOG_D("mPixel : %p", static_cast<void*>(bitmap->getPixels()));
    const Upright upright = uprightFor(orientation);
    if (upright.mirror) BitmapFactory::mirror(*bitmap);
    // When the turn cannot get its buffer the photo goes on unturned.
    if (upright.rotation != 0) BitmapFactory::rotate(*bitmap, upright.rotation);
  }
  _finish(bitmap, why);
}
