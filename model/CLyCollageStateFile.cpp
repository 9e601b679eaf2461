/*
 * Builds the metadata segments a saved collage JPEG carries and reads a collage state back, either
 * from such a JPEG or from a plain JSON file. fingerprint hashes a photo's bytes with GLib's
 * SHA-256 and keeps the result in a mutex-guarded cache, keyed by path and checked against device,
 * inode, size and nanosecond change time. segmentsFor writes those fingerprints into a copy of the
 * state before serialising it. dropMissingPhotos later compares them against the files, to blank
 * cells whose photo is gone or differs. load asks read first and falls back to JSON only when the
 * file is not a JPEG at all.
 */
#include "model/CLyCollageStateFile.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/core/CLyLog.h"
#include "platform/core/CLyRegularFile.h"

namespace CLyCollageStateFile {

namespace {

using FileKey = std::tuple<dev_t, ino_t, off_t, long long>;

std::mutex gCacheMutex;
// Path to the file identity seen when it was hashed, plus its 16-digit fingerprint; a hit counts
// only while the identity still matches.
std::map<std::string, std::pair<FileKey, std::string>> gCache;

// Local time in the EXIF date layout, 19 characters plus the terminator within the 32-byte buffer;
// an empty string when localtime_r or strftime fails.
std::string exifTime(time_t when) {
  struct tm local;
  char text[32] = "";
  if (!localtime_r(&when, &local) || !strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local)) return "";
  return text;
}

}  // namespace

std::string fingerprint(const std::string& path) {
  const int fd = CLyRegularFile::open(path.c_str());
  if (fd < 0) return std::string();
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return std::string();
  }
  // The change time in nanoseconds makes a rewrite within the same second a new key, e.g. tv_sec
  // 1000 and tv_nsec 5 give 1000000000005.
  const FileKey key(st.st_dev, st.st_ino, st.st_size,
                    (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
  {
    // The lock covers only the lookup; hashing runs unlocked, so other callers are not held up
    // meanwhile.
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto found = gCache.find(path);
    if (found != gCache.end() && found->second.first == key) {
      close(fd);
      return found->second.second;
    }
  }
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  unsigned char chunk[65536];
  bool ok = sum != nullptr;
  // n < 0 is a read error and makes the result empty, while n == 0 is end of file.
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) ok = false;
    if (n <= 0) break;
    g_checksum_update(sum, chunk, (gssize)n);
  }
  close(fd);
  // The hex digest has 64 characters, of which the first 16 are kept.
  std::string result = ok ? std::string(g_checksum_get_string(sum)).substr(0, 16) : std::string();
  if (sum) g_checksum_free(sum);
  // Failures are not cached, so the next call tries the file again.
  if (!result.empty()) {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCache[path] = {key, result};
  }
  return result;
}

std::vector<BitmapFactory::JpegSegment> segmentsFor(const CLyCollageState& captured, time_t now) {
  std::vector<BitmapFactory::JpegSegment> segments;
  // Fingerprints go into a copy, so the caller's state is left untouched.
  CLyCollageState state = captured;
  std::string newest;
  for (CLyCellState& cell : state.cells) {
    if (cell.isEmpty()) continue;
    cell.fingerprint = fingerprint(cell.path);
    const std::string taken = BitmapFactory::readDateTaken(cell.path);
    // An empty or missing date never beats another. When no photo has one, `newest` stays empty
    // and the save time is used instead.
    if (taken > newest) newest = taken;  // the format sorts as text
  }
  const std::string saved = exifTime(now);
  BitmapFactory::JpegSegment exif;
  // When the EXIF segment cannot be built, it is left out and the state segment is still tried.
  if (BitmapFactory::buildExifSegment(newest.empty() ? saved : newest, saved, kSoftware, exif))
    segments.push_back(exif);
  std::string why;
  BitmapFactory::JpegSegment segment;
  // An invalid or oversized state is only logged: the picture is still saved, carrying EXIF alone.
  if (!state.validate(&why))
    LYLOG_E("The collage state is not saved: %s", why.c_str());
  else if (!BitmapFactory::makeSegment(BitmapFactory::kStateMarker, BitmapFactory::kStateIdentifier,
                                       state.toJson(), segment))
    LYLOG_E("The collage state is not saved: too large");
  else
    segments.push_back(segment);
  return segments;
}

// Both a damaged header and a missing segment give READ_NONE, told apart only by the error text.
// READ_BAD means the segment exists but fromJson rejected it.
ReadResult read(const std::string& path, CLyCollageState& state, std::string* error) {
  std::string payload;
  switch (BitmapFactory::readAppSegment(path, BitmapFactory::kStateMarker, BitmapFactory::kStateIdentifier,
                                        payload)) {
    case BitmapFactory::SEGMENT_FOUND:
      break;
    case BitmapFactory::SEGMENT_MALFORMED:
      if (error) *error = "damaged JPEG header";
      return READ_NONE;
    default:
      if (error) *error = "no collage state";
      return READ_NONE;
  }
  return CLyCollageState::fromJson(payload, state, error) ? READ_OK : READ_BAD;
}

// The order matters: regular-file check, then the JPEG's own state, and JSON only for files that
// are no JPEG.
bool load(const std::string& path, CLyCollageState& state, std::string* error) {
  CLyFileError fileError = LY_FILE_OK;
  if (!CLyRegularFile::check(path.c_str(), &fileError)) {
    if (error) *error = CLyRegularFile::describe(fileError);
    return false;
  }
  CLyCollageState found;
  const ReadResult result = read(path, found, error);
  if (result == READ_OK) {
    state = found;
    return true;
  }
  // The error text already comes from fromJson inside read.
  if (result == READ_BAD) return false;
  std::string payload;
  // Marker 0 with an empty identifier probes only whether the file is a JPEG. A JPEG without a
  // state is refused rather than parsed as JSON.
  if (BitmapFactory::readAppSegment(path, 0, "", payload) != BitmapFactory::SEGMENT_NOT_JPEG) {
    if (error) *error = "a picture without a collage state";
    return false;
  }
  // Not a picture: a JSON state file.
  std::string text;
  // The read is capped at kMaxJsonBytes, so a large non-JPEG file fails here instead of being
  // loaded whole.
  if (!CLyRegularFile::read(path.c_str(), text, CLyCollageState::kMaxJsonBytes, &fileError)) {
    if (error)
      *error = fileError == LY_FILE_TOO_LARGE ? "neither a collage nor a state (too large)"
                                              : CLyRegularFile::describe(fileError);
    return false;
  }
  return CLyCollageState::fromJson(text, state, error);
}

// A cell with no stored fingerprint only has to exist as a regular file. A dropped cell keeps its
// rectangle and takes defaults for everything else.
int dropMissingPhotos(CLyCollageState& state) {
  int dropped = 0;
  for (CLyCellState& cell : state.cells) {
    if (cell.isEmpty()) continue;
    const bool present = CLyRegularFile::check(cell.path.c_str());
    // An unreadable file fingerprints as empty, which differs from any stored fingerprint, so it
    // counts as changed.
    const bool same = present && (cell.fingerprint.empty() || fingerprint(cell.path) == cell.fingerprint);
    if (present && same) continue;
    LYLOG_W("Photo %s: %s", cell.path.c_str(), present ? "changed" : "gone");
    CLyCellState empty;
    empty.left = cell.left;
    empty.top = cell.top;
    empty.right = cell.right;
    empty.bottom = cell.bottom;
    cell = empty;
    dropped++;
  }
  return dropped;
}

}  // namespace CLyCollageStateFile
