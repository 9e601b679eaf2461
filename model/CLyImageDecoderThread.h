#pragma once
// Decodes one photo on a thread of its own: no larger than the maximum
// decoding size (the screen), turned upright by its EXIF orientation, and
// handed to the listener together with the source item index.

#include <atomic>
#include <string>

#include "codec/DecodeStatus.h"
#include "common/CLyThread.h"

class Bitmap;
class ILyMultiGridListener;

class CLyImageDecoderThread : public CLyThread {
 public:
  CLyImageDecoderThread() = default;
  ~CLyImageDecoderThread() override;

  // Stores the three values; always true.
  bool set(int index, const std::string& path, ILyMultiGridListener* listener);
  int getIndex() const { return mIndex; }
  // Upper bound of the decoded size of the upright image.
  void setMaxDecodingSize(float width, float height);
  // The largest area (upright, in pixels) the photo will be drawn into. A
  // JPEG is then decoded at the smallest DCT scale that still covers it when
  // that is below the maximum decoding size: the bitmap is for this drawing
  // alone (a save), not for the screen. 0 x 0 (the default) turns it off.
  void setCoverSize(float width, float height);
  // Whether run() may take the photo from the launch's prefetch instead of
  // decoding it (default true; the prefetch's own decodes say no).
  void setPrefetchAllowed(bool allowed) { mPrefetchAllowed = allowed; }

  void run() override;
  // Asks a running decode to stop soon (it ends with DECODE_CANCELLED); safe
  // from any thread. The process-wide CLyStopRequest stops every decode.
  void cancel();
  // Why the last run gave no bitmap (DECODE_OK when it gave one); valid once
  // the listener was called.
  DecodeStatus getStatus() const { return mStatus.load(); }

  // The decoding target of a w x h image whose EXIF orientation is given,
  // within maxW x maxH once upright and below the codec's kMaxDecodeSide on
  // each side; never enlarged, never below 1 x 1.
  static void computeTarget(int w, int h, int orientation, float maxW, float maxH, int* targetW,
                            int* targetH);
  // How a photo stored with an EXIF orientation is made upright, as every
  // photo viewer shows it: mirrored left to right first (2, 4, 5, 7), then
  // turned by a code of BitmapFactory::rotate. Unknown values: nothing.
  struct Upright {
    bool mirror;
    int rotation;
  };
  static Upright uprightFor(int orientation);
  // True for the orientations stored with rows and columns exchanged (5 to 8).
  static bool isTransposed(int orientation);
  // Shrinks the target *targetW x *targetH (stored orientation, from
  // computeTarget) of a w x h JPEG to the smallest of the 1/8, 1/4 and 1/2
  // DCT scales whose upright image still covers coverW x coverH; the DCT size
  // is decoded without any resampling. Leaves the target as it is when no
  // such scale is smaller.
  static void computeCoverTarget(int w, int h, int orientation, float coverW, float coverH, int* targetW,
                                 int* targetH);

 private:
  int mIndex = 0;
  float mMaxDecodingWidth = 720.0f;
  float mMaxDecodingHeight = 1280.0f;
  float mCoverWidth = 0.0f;
  float mCoverHeight = 0.0f;
  ILyMultiGridListener* mListener = nullptr;
  std::string mPath;
  bool mPrefetchAllowed = true;
  std::atomic<bool> mCancel{false};
  std::atomic<DecodeStatus> mStatus{DECODE_OK};

  // Decodes the photo at the target size (stored orientation); null with the reason.
  Bitmap* _decode(int type, int width, int height, DecodeStatus& why);
  void _finish(Bitmap* bitmap, DecodeStatus why);
};
