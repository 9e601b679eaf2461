#pragma once
// libjpeg's memory for one decode. Every allocation libjpeg makes is counted
// against the bytes reserved for the decode (past them it fails with "out of
// memory"), and the coefficient buffer of a progressive or otherwise
// multi-scan file is kept compact.
//
// Such a file needs every DCT coefficient of the image until its last scan:
// 128 bytes per 8 x 8 block, 400 MB for 100 million pixels at 4:2:2. Decoded
// at a reduced DCT size most of them are never used (the inverse DCT of a
// 1/8 decode reads only the DC), so each block keeps only the coefficients
// its component's inverse DCT reads, plus one bit per coefficient telling
// whether it is nonzero, which is all a later refinement scan asks of the
// others. libjpeg's virtual block arrays are replaced by ours to do that:
// a scan gets its rows as whole blocks, and they are packed again when it
// moves on.

#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace BitmapFactory {

struct _JpegBlockArray;

class JpegMemory {
 public:
  JpegMemory() = default;
  ~JpegMemory();
  JpegMemory(const JpegMemory&) = delete;
  JpegMemory& operator=(const JpegMemory&) = delete;

  // Takes over the memory methods of `cinfo` (right after
  // jpeg_create_decompress); cinfo->client_data then points here. `limit`
  // 0 counts without a limit.
  void install(j_decompress_ptr cinfo, size_t limit);
  // Whether decoding keeps the whole image's coefficients (known once the
  // header is read).
  static bool isMultiScan(j_decompress_ptr cinfo);
  // The bytes the compact coefficient buffer takes at the output scale last
  // computed (jpeg_calc_output_dimensions); 0 for a single-scan file.
  static size_t coefficientBytes(j_decompress_ptr cinfo);

 private:
  static JpegMemory& of(j_common_ptr cinfo);
  void charge(j_common_ptr cinfo, size_t bytes);

  static void* allocSmall(j_common_ptr cinfo, int pool, size_t size);
  static void* allocLarge(j_common_ptr cinfo, int pool, size_t size);
  static JSAMPARRAY allocSarray(j_common_ptr cinfo, int pool, JDIMENSION samples, JDIMENSION rows);
  static JBLOCKARRAY allocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocks, JDIMENSION rows);
  static jvirt_barray_ptr requestBarray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocks,
                                        JDIMENSION rows, JDIMENSION maxAccess);
  static void realize(j_common_ptr cinfo);
  static JBLOCKARRAY accessBarray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start,
                                  JDIMENSION count, boolean writable);

  jpeg_memory_mgr mOriginal{};  // libjpeg's own methods, called on by ours
  size_t mUsed = 0;
  size_t mLimit = 0;
  std::vector<_JpegBlockArray*> mArrays;
};

}  // namespace BitmapFactory
