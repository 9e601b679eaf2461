#include "codec/ExifThumbnail.h"

#include <setjmp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include "codec/Bitmap.h"
#include "codec/ExifOrientation.h"
#include "platform/core/CLyRegularFile.h"

namespace BitmapFactory {

namespace {

// The EXIF block sits at the start of a JPEG; no thumbnail is larger than
// the 64 KiB an APP1 segment holds, nor a sensible one wider than this.
constexpr size_t kMaxExifSearch = 256u << 10;
constexpr unsigned kMaxThumbnailSide = 1024;

struct ThumbnailError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void onJpegError(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ThumbnailError*>(cinfo->err)->jump, 1);
}

void onJpegMessage(j_common_ptr) {}

// Decodes `size` bytes of JPEG into `pixels` (BGRA); C-style on purpose:
// libjpeg leaves through longjmp, which must not cross C++ destructors.
unsigned char* decodeJpegBytes(const unsigned char* bytes, size_t size, int* width, int* height) {
  jpeg_decompress_struct cinfo;
  ThumbnailError error;
  unsigned char* volatile pixels = nullptr;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onJpegError;
  error.manager.output_message = onJpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    free(pixels);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes, (unsigned long)size);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxThumbnailSide ||
      cinfo.image_height > kMaxThumbnailSide) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  const size_t stride = (size_t)cinfo.output_width * 4;
  pixels = static_cast<unsigned char*>(malloc(stride * cinfo.output_height));
  if (!pixels) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  *width = (int)cinfo.output_width;
  *height = (int)cinfo.output_height;
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

}  // namespace

Bitmap* decodeExifThumbnail(const std::string& path, int* orientation) {
  if (orientation) *orientation = EXIF_NO_DATA;
  const int fd = CLyRegularFile::open(path.c_str());
  if (fd < 0) return nullptr;
  ExifLoader* loader = exif_loader_new();
  if (!loader) {
    close(fd);
    return nullptr;
  }
  unsigned char chunk[4096];
  for (size_t total = 0; total < kMaxExifSearch;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    if (!exif_loader_write(loader, chunk, static_cast<unsigned int>(n))) break;  // it has the block
  }
  close(fd);
  const unsigned char* block = nullptr;
  unsigned int blockSize = 0;
  exif_loader_get_buf(loader, &block, &blockSize);
  Bitmap* bitmap = nullptr;
  if (block && blockSize > 0) {
    ExifData* data = exif_data_new();
    if (data) {
      exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
      exif_data_load_data(data, block, blockSize);
      int w = 0, h = 0;
      unsigned char* pixels =
          data->data && data->size > 0 ? decodeJpegBytes(data->data, data->size, &w, &h) : nullptr;
      if (pixels) {
        bitmap = new (std::nothrow) Bitmap;
        if (bitmap)
          bitmap->adopt(pixels, w, h, BITMAP_FORMAT_BGRA);
        else
          free(pixels);
      }
      exif_data_unref(data);
    }
  }
  exif_loader_unref(loader);
  // The orientation as the photo's own decode reads it (IFD 0 or 1).
  if (bitmap && orientation) *orientation = readExifOrientation(path);
  return bitmap;
}

}  // namespace BitmapFactory
