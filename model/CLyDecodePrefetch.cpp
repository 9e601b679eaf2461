#include "model/CLyDecodePrefetch.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "codec/Bitmap.h"
#include "codec/BitmapFactory.h"
#include "codec/ExifThumbnail.h"
#include "model/CLyImageDecoderThread.h"
#include "model/ILyMultiGridListener.h"
#include "platform/core/CLyLog.h"

namespace {

constexpr size_t kMaxPhotos = 6;

struct Entry : ILyMultiGridListener {
  std::string path;
  float maxW = 0, maxH = 0;
  Bitmap* thumbnail = nullptr;
  Bitmap* result = nullptr;
  DecodeStatus why = DECODE_OK;
  bool done = false;
  bool taken = false;
  std::thread thread;
  std::mutex* mutex = nullptr;
  std::condition_variable* doneChanged = nullptr;

  ~Entry() override {
    delete thumbnail;
    delete result;
  }
  void onDecodeRefused(int, DecodeStatus reason) override {
    std::lock_guard<std::mutex> lock(*mutex);
    why = reason;
  }
  void onInvalidateMultiGrid(int, Bitmap* bitmap) override {
    std::lock_guard<std::mutex> lock(*mutex);
    result = bitmap;
    done = true;
    doneChanged->notify_all();
  }
};

// The thumbnail first (it is ready in a millisecond), then the photo, on
// the same thread and through the decoder thread's own steps.
void run(Entry* entry) {
  int orientation = -1;
  if (Bitmap* thumb = BitmapFactory::decodeExifThumbnail(entry->path, &orientation)) {
    const CLyImageDecoderThread::Upright upright = CLyImageDecoderThread::uprightFor(orientation);
    if (upright.mirror) BitmapFactory::mirror(*thumb);
    if (upright.rotation != 0) BitmapFactory::rotate(*thumb, upright.rotation);
    std::lock_guard<std::mutex> lock(*entry->mutex);
    entry->thumbnail = thumb;
  }
  CLyImageDecoderThread decoder;
  decoder.set(0, entry->path, entry);
  decoder.setMaxDecodingSize(entry->maxW, entry->maxH);
  decoder.setPrefetchAllowed(false);
  decoder.run();
}

}  // namespace

struct _CLyDecodePrefetchImpl {
  std::mutex mutex;
  std::condition_variable doneChanged;
  std::list<Entry> entries;
};

CLyDecodePrefetch& CLyDecodePrefetch::getInstance() {
  static CLyDecodePrefetch instance;
  return instance;
}

CLyDecodePrefetch::CLyDecodePrefetch() : _pv(new _CLyDecodePrefetchImpl) {}

CLyDecodePrefetch::~CLyDecodePrefetch() {
  clear();
  delete _pv;
}

void CLyDecodePrefetch::start(const std::vector<std::string>& paths, float maxW, float maxH) {
  clear();
  std::lock_guard<std::mutex> lock(_pv->mutex);
  for (size_t i = 0; i < paths.size() && i < kMaxPhotos; ++i) {
    Entry& entry = _pv->entries.emplace_back();
    entry.path = paths[i];
    entry.maxW = maxW;
    entry.maxH = maxH;
    entry.mutex = &_pv->mutex;
    entry.doneChanged = &_pv->doneChanged;
    try {
      entry.thread = std::thread(run, &entry);
    } catch (const std::system_error& e) {
      LYLOG_E("No thread to prefetch %s: %s", entry.path.c_str(), e.what());
      entry.done = true;
      entry.taken = true;  // the screen decodes it itself
    }
  }
}

bool CLyDecodePrefetch::take(const std::string& path, float maxW, float maxH, Bitmap** bitmap,
                             DecodeStatus* why) {
  std::unique_lock<std::mutex> lock(_pv->mutex);
  for (Entry& entry : _pv->entries) {
    if (entry.taken || entry.path != path || entry.maxW != maxW || entry.maxH != maxH) continue;
    entry.taken = true;
    _pv->doneChanged.wait(lock, [&entry] { return entry.done; });
    *bitmap = entry.result;
    *why = entry.why;
    entry.result = nullptr;
    return true;
  }
  return false;
}

Bitmap* CLyDecodePrefetch::thumbnail(const std::string& path) {
  std::lock_guard<std::mutex> lock(_pv->mutex);
  for (Entry& entry : _pv->entries)
    if (entry.path == path && entry.thumbnail) return BitmapFactory::clone(*entry.thumbnail);
  return nullptr;
}

void CLyDecodePrefetch::clear() {
  std::list<Entry> old;
  {
    std::lock_guard<std::mutex> lock(_pv->mutex);
    old.swap(_pv->entries);
  }
  for (Entry& entry : old)
    if (entry.thread.joinable()) entry.thread.join();
}
