#pragma once
// The photos of a launch, decoded from the moment the program knows them:
// the toolkit and the screen take their time to come up, and the decoding,
// which is most of a launch, need not wait for them. The collage screen's
// decoder threads then take the prefetched results instead of decoding
// again, and the screen can show each photo's EXIF thumbnail at once.
// Until the window's first frame, the decodes leave it a core.
//
// Thread-safe; one instance for the process.

#include <string>
#include <vector>

#include "codec/DecodeStatus.h"

class Bitmap;
struct _CLyDecodePrefetchImpl;

class CLyDecodePrefetch {
 public:
  static CLyDecodePrefetch& getInstance();

  // Starts decoding `paths` (at most six are taken) for at most maxW x maxH
  // (width <= height), one thread per photo; each thread first reads the
  // photo's EXIF thumbnail. Replaces an earlier prefetch.
  void start(const std::vector<std::string>& paths, float maxW, float maxH);

  // The prefetched photo of `path` decoded for maxW x maxH, waiting for its
  // thread when it is still running. False when nothing of that path and
  // size was prefetched (or it was taken before): decode it yourself.
  // Otherwise *bitmap (owned by the caller from now on) is the photo, or
  // null with *why telling why it could not be decoded.
  bool take(const std::string& path, float maxW, float maxH, Bitmap** bitmap, DecodeStatus* why);

  // The upright EXIF thumbnail of `path` if its thread has read one by now
  // (never waits); a new bitmap owned by the caller, or null.
  Bitmap* thumbnail(const std::string& path);

  // Until this is called (the window has shown its first frame) or two
  // seconds have passed, one core fewer than the machine has decodes, so
  // that the window comes up as fast as without decoding.
  void endStartup();

  // Joins the threads and drops every result.
  void clear();

 private:
  CLyDecodePrefetch();
  ~CLyDecodePrefetch();
  CLyDecodePrefetch(const CLyDecodePrefetch&) = delete;
  CLyDecodePrefetch& operator=(const CLyDecodePrefetch&) = delete;
  _CLyDecodePrefetchImpl* _pv;
};
