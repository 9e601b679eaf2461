#pragma once
// Why a photo gave no bitmap. Every decode call of BitmapFactory leaves one
// in DecodeOptions::status, the decoder threads hand it to their listener,
// and the render command and the application tell the user its text.

enum DecodeStatus : int {
  DECODE_OK = 0,
  DECODE_NOT_FOUND,          // no such file
  DECODE_NOT_REGULAR_FILE,   // a folder, a FIFO, a device...
  DECODE_PERMISSION_DENIED,  // the file may not be read
  DECODE_READ_ERROR,         // the system failed to read it
  DECODE_UNKNOWN_FORMAT,     // empty, or not JPEG, PNG, GIF, BMP or WBMP
  DECODE_DAMAGED,            // the format's data does not add up, or ends early
  DECODE_TOO_LARGE,          // more pixels than kMaxImagePixels, or a side beyond kMaxImageSide
  DECODE_TOO_COSTLY,         // far more work than its pixel count justifies
  DECODE_NO_MEMORY,          // more memory than the decode budget could ever give, or none left
  DECODE_BAD_REQUEST,        // a decoding size (or call) the codec does not take
  DECODE_CANCELLED,          // stopped on request
};

namespace BitmapFactory {
// A short English text: "not found", "damaged or truncated", ...
const char* decodeStatusText(DecodeStatus status);
}  // namespace BitmapFactory
