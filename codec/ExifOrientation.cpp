#include "codec/ExifOrientation.h"

#include <unistd.h>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include "platform/core/CLyRegularFile.h"

namespace BitmapFactory {

namespace {

// No EXIF block starts this far into a file; reading on would only cost time.
constexpr size_t kMaxExifSearch = 4u << 20;

// The EXIF data as the loader gathered it, as it is stored. Loading through
// exif_data_new_from_file would "fix" the data to the standard first, which
// drops an orientation kept only in IFD 1 (and invents entries that are not
// in the file).
int orientationOf(ExifLoader* loader) {
  const unsigned char* buffer = nullptr;
  unsigned int size = 0;
  exif_loader_get_buf(loader, &buffer, &size);
  if (!buffer || size == 0) return EXIF_NO_DATA;
  ExifData* data = exif_data_new();
  if (!data) return EXIF_NO_DATA;
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data, buffer, size);
  static const ExifIfd kOrder[] = {EXIF_IFD_0, EXIF_IFD_1, EXIF_IFD_EXIF, EXIF_IFD_GPS,
                                   EXIF_IFD_INTEROPERABILITY};
  int orientation = EXIF_NO_ORIENTATION;
  for (ExifIfd ifd : kOrder) {
    if (!data->ifd[ifd]) continue;
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], EXIF_TAG_ORIENTATION);
    // A damaged entry may carry no value at all; look on.
    if (entry && entry->data && entry->size >= 2) {
      orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
      break;
    }
  }
  exif_data_unref(data);
  return orientation;
}

}  // namespace

int readExifOrientation(const std::string& path) {
  const int fd = CLyRegularFile::open(path.c_str());
  if (fd < 0) return EXIF_NO_DATA;
  ExifLoader* loader = exif_loader_new();
  if (!loader) {
    close(fd);
    return EXIF_NO_DATA;
  }
  unsigned char chunk[4096];
  for (size_t total = 0; total < kMaxExifSearch;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    if (!exif_loader_write(loader, chunk, static_cast<unsigned int>(n))) break;  // it has what it needs
  }
  close(fd);
  const int orientation = orientationOf(loader);
  exif_loader_unref(loader);
  return orientation;
}

int readExifOrientation(const unsigned char* data, size_t size) {
  ExifLoader* loader = exif_loader_new();
  if (!loader) return EXIF_NO_DATA;
  if (size > kMaxExifSearch) size = kMaxExifSearch;
  // exif_loader_write wants writable bytes: it gets a copy, a chunk at a time.
  unsigned char chunk[4096];
  for (size_t done = 0; done < size;) {
    const size_t n = size - done < sizeof chunk ? size - done : sizeof chunk;
    for (size_t i = 0; i < n; ++i) chunk[i] = data[done + i];
    done += n;
    if (!exif_loader_write(loader, chunk, static_cast<unsigned int>(n))) break;
  }
  const int orientation = orientationOf(loader);
  exif_loader_unref(loader);
  return orientation;
}

}  // namespace BitmapFactory
