/*
 * Builds the application segments a saved picture carries and finds them again in a file.
 * buildExifSegment assembles a small EXIF block through libexif with only orientation, software
 * and two dates, while makeSegment frames any other segment as identifier, NUL and payload.
 * readDateTaken streams the start of a photo into libexif's loader to get its DateTimeOriginal.
 * findAppSegment walks marker segments in a buffer, checking every length against the bytes
 * present, and readAppSegment reads a growing file prefix until that walk stops reporting a
 * cut-short header.
 */
#include "codec/JpegMetadata.h"

#include <unistd.h>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <cstring>
#include <vector>

#include "codec/CodecLog.h"
#include "platform/core/CLyRegularFile.h"

namespace BitmapFactory {

namespace {

// Our segments sit right after the start; a header this long holds them.
constexpr size_t kMaxHeaderRead = 512u << 10;
// No EXIF block starts this far into a file.
constexpr size_t kMaxExifSearch = 4u << 20;
// Caps the marker walk; a header with more segments than this counts as malformed.
constexpr int kMaxSegments = 1000;

bool isExifDate(const std::string& s) {
  // "YYYY:MM:DD HH:MM:SS"
  if (s.size() != 19) return false;
  for (size_t i = 0; i < s.size(); i++) {
    const char c = s[i];
    const bool digit = c >= '0' && c <= '9';
    // Colons at 4, 7, 13 and 16 and a space at 10; every other position must be a digit.
    if (i == 4 || i == 7 || i == 13 || i == 16) {
      if (c != ':') return false;
    } else if (i == 10) {
      if (c != ' ') return false;
    } else if (!digit) {
      return false;
    }
  }
  // "0000:00:00 00:00:00" is how cameras say "unknown".
  return s.compare(0, 4, "0000") != 0 && s.compare(5, 2, "00") != 0 && s.compare(8, 2, "00") != 0;
}

// The buffer belongs to the entry once attached; after the content adds the entry, our reference
// is dropped and the content's keeps it alive. The count and size include the terminating NUL.
bool addAscii(ExifData* data, ExifMem* mem, ExifIfd ifd, ExifTag tag, const std::string& text) {
  ExifEntry* entry = exif_entry_new_mem(mem);
  if (!entry) return false;
  void* buffer = exif_mem_alloc(mem, (ExifLong)text.size() + 1);
  if (!buffer) {
    exif_entry_unref(entry);
    return false;
  }
  memcpy(buffer, text.c_str(), text.size() + 1);
  entry->data = static_cast<unsigned char*>(buffer);
  entry->size = (unsigned int)text.size() + 1;
  entry->components = text.size() + 1;
  entry->format = EXIF_FORMAT_ASCII;
  entry->tag = tag;
  exif_content_add_entry(data->ifd[ifd], entry);
  exif_entry_unref(entry);
  return true;
}

}  // namespace

bool buildExifSegment(const std::string& dateTaken, const std::string& saveTime, const std::string& software,
                      JpegSegment& out) {
  if (!isExifDate(dateTaken) || !isExifDate(saveTime)) {
    IVLOG_E("bad EXIF dates \"%s\" \"%s\"", dateTaken.c_str(), saveTime.c_str());
    return false;
  }
  ExifMem* mem = exif_mem_new_default();
  ExifData* data = mem ? exif_data_new_mem(mem) : nullptr;
  if (!data) {
    if (mem) exif_mem_unref(mem);
    IVLOG_E("exif_data_new failed");
    return false;
  }
  // Only what we add: libexif's "fixes" would invent entries.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_data_type(data, EXIF_DATA_TYPE_COMPRESSED);
  // Intel order here must match the order exif_set_short writes the orientation value in below.
  exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
  bool ok = true;
  ExifEntry* orientation = exif_entry_new_mem(mem);
  if (orientation) {
    exif_content_add_entry(data->ifd[EXIF_IFD_0], orientation);
    // The entry is attached before it is initialized so initialization sees the data's byte order;
    // its default value is then overwritten with 1.
    exif_entry_initialize(orientation, EXIF_TAG_ORIENTATION);
    ok = orientation->data && orientation->size >= 2;
    if (ok) exif_set_short(orientation->data, EXIF_BYTE_ORDER_INTEL, 1);
    exif_entry_unref(orientation);
  } else {
    ok = false;
  }
  ok = ok && addAscii(data, mem, EXIF_IFD_0, EXIF_TAG_SOFTWARE, software) &&
       addAscii(data, mem, EXIF_IFD_0, EXIF_TAG_DATE_TIME, saveTime) &&
       addAscii(data, mem, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, dateTaken);
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  if (ok) exif_data_save_data(data, &bytes, &size);
  // The saved block starts with the six-byte "Exif\0\0" header, so a size of six or less carries
  // no entries.
  ok = ok && bytes && size > 6 && size <= kMaxSegmentBytes;
  if (ok) {
    out.marker = 0xE1;
    out.data.assign(reinterpret_cast<const char*>(bytes), size);
  } else {
    IVLOG_E("cannot build the EXIF block");
  }
  // The saved bytes come from the same allocator and go back through it.
  if (bytes) exif_mem_free(mem, bytes);
  exif_data_unref(data);
  exif_mem_unref(mem);
  return ok;
}

bool makeSegment(int marker, const char* identifier, const std::string& payload, JpegSegment& out) {
  const size_t idLength = strlen(identifier);
  // With "PICTAVO-STATE" (13 characters) plus its NUL, the payload may be at most 65533 - 14 =
  // 65519 bytes.
  if (idLength + 1 + payload.size() > kMaxSegmentBytes) return false;
  out.marker = marker;
  out.data.assign(identifier, idLength);
  out.data.push_back('\0');
  out.data += payload;
  return true;
}

std::string readDateTaken(const std::string& path) {
  const int fd = CLyRegularFile::open(path.c_str());
  if (fd < 0) return std::string();
  ExifLoader* loader = exif_loader_new();
  if (!loader) {
    close(fd);
    return std::string();
  }
  unsigned char chunk[4096];
  // The total may pass the search limit by up to one chunk; the loader also stops the loop once it
  // holds a whole EXIF block or sees that none follows.
  for (size_t total = 0; total < kMaxExifSearch;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    if (!exif_loader_write(loader, chunk, static_cast<unsigned int>(n))) break;
  }
  close(fd);
  std::string date;
  const unsigned char* buffer = nullptr;
  unsigned int size = 0;
  exif_loader_get_buf(loader, &buffer, &size);
  ExifData* data = buffer && size ? exif_data_new() : nullptr;
  if (data) {
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, buffer, size);
    ExifEntry* entry = data->ifd[EXIF_IFD_EXIF]
                           ? exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL)
                           : nullptr;
    // Only the first 19 bytes are taken, so the trailing NUL and any padding are ignored.
    if (entry && entry->data && entry->format == EXIF_FORMAT_ASCII && entry->size >= 19) {
      std::string text(reinterpret_cast<const char*>(entry->data), 19);
      if (isExifDate(text)) date = text;
    }
    exif_data_unref(data);
  }
  exif_loader_unref(loader);
  return date;
}

SegmentStatus findAppSegment(const unsigned char* data, size_t size, int marker, const char* identifier,
                             std::string& payload) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return SEGMENT_NOT_JPEG;
  const size_t idLength = strlen(identifier);
  size_t pos = 2;
  for (int segments = 0; segments < kMaxSegments; segments++) {
    if (pos >= size || data[pos] != 0xFF) return SEGMENT_MALFORMED;
    while (pos < size && data[pos] == 0xFF) pos++;  // fill bytes
    if (pos >= size) return SEGMENT_MALFORMED;
    const int code = 0xFF00 | data[pos];
    pos++;
    // After the start of scan comes entropy-coded data, not marker segments, so the walk ends
    // there.
    if (code == 0xFFD9 || code == 0xFFDA) return SEGMENT_ABSENT;         // end, or the first scan
    // These markers have no length field; each still counts toward kMaxSegments.
    if (code == 0xFF01 || (code >= 0xFFD0 && code <= 0xFFD7)) continue;  // no length
    if (size - pos < 2) return SEGMENT_MALFORMED;
    const size_t length = ((size_t)data[pos] << 8) | data[pos + 1];
    // The length includes its own two bytes. A length running past the buffer makes a truncated
    // prefix report MALFORMED, which readAppSegment relies on to read further.
    if (length < 2 || length > size - pos) return SEGMENT_MALFORMED;
    const unsigned char* body = data + pos + 2;
    const size_t bodyLength = length - 2;
    // bodyLength > idLength leaves room for the NUL at body[idLength]. Example: FF EA 00 10 gives
    // length 16 and a 14-byte body; "PICTAVO-STATE" plus NUL fills it, so the payload is empty.
    if ((code & 0xFF) == marker && bodyLength > idLength && memcmp(body, identifier, idLength) == 0 &&
        body[idLength] == '\0') {
      payload.assign(reinterpret_cast<const char*>(body + idLength + 1), bodyLength - idLength - 1);
      return SEGMENT_FOUND;
    }
    pos += length;
  }
  return SEGMENT_MALFORMED;
}

SegmentStatus readAppSegment(const std::string& path, int marker, const char* identifier,
                             std::string& payload) {
  const int fd = CLyRegularFile::open(path.c_str());
  if (fd < 0) return SEGMENT_NOT_JPEG;
  std::vector<unsigned char> head;
  head.reserve(64u << 10);
  unsigned char chunk[16384];
  while (head.size() < kMaxHeaderRead) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    head.insert(head.end(), chunk, chunk + n);
    // The segment once found, the rest of the file is not needed.
    std::string found;
    // FOUND, ABSENT and NOT_JPEG are final, so reading stops; only MALFORMED may come from a
    // header cut short. The payload found here is discarded and the final call below fills the
    // caller's.
    if (findAppSegment(head.data(), head.size(), marker, identifier, found) != SEGMENT_MALFORMED) break;
  }
  close(fd);
  // The last read can overshoot the limit by up to one chunk; the trim makes the result depend
  // only on the first kMaxHeaderRead bytes.
  if (head.size() > kMaxHeaderRead) head.resize(kMaxHeaderRead);
  return findAppSegment(head.data(), head.size(), marker, identifier, payload);
}

}  // namespace BitmapFactory
