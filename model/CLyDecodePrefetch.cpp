/*
 * Decodes up to six photos of a launch ahead of the collage screen, one thread each. Each thread
 * reads and uprights the photo's EXIF thumbnail, waits for a startup slot, then runs a
 * CLyImageDecoderThread on itself, whose listener callbacks land in that photo's Entry. All
 * entries share the impl's single mutex, condition variable and Startup record. take claims an
 * entry and waits for its decode, thumbnail copies without waiting, endStartup lifts the slot
 * limit, and clear joins every thread and frees whatever was not taken.
 */
#include "model/CLyDecodePrefetch.h"

#include <algorithm>
#include <chrono>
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

// Paths beyond the sixth are not prefetched; the screen decodes them itself.
constexpr size_t kMaxPhotos = 6;
// How long the startup limit holds at most, should no first frame come.
constexpr auto kStartupLimit = std::chrono::seconds(2);

// While the window comes up, the decodes leave it a core of its own: the
// toolkit's start and the first frame (the EXIF thumbnails) go first, and
// the cores are shared as fully afterwards.
struct Startup {
  // slots is set by start to the core count minus one; running counts decodes between their slot
  // wait and their end; limited holds until endStartup.
  std::condition_variable changed;
  int slots = 1;
  int running = 0;
  bool limited = true;
};

// Acts as the decoder's listener. Its pointers lead into the impl, and it owns thumbnail and
// result until they are handed out, deleting whatever remains.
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
  Startup* startup = nullptr;

  ~Entry() override {
    delete thumbnail;
    delete result;
  }
  // A refusal arrives before onInvalidateMultiGrid with a null bitmap, so why is set before done.
  void onDecodeRefused(int, DecodeStatus reason) override {
    std::lock_guard<std::mutex> lock(*mutex);
    why = reason;
  }
  // done is set under the shared mutex, so the predicate in take sees it.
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
  // Stays -1 when the thumbnail reader sets no orientation, and uprightFor then changes nothing.
  int orientation = -1;
  if (Bitmap* thumb = BitmapFactory::decodeExifThumbnail(entry->path, &orientation)) {
    const CLyImageDecoderThread::Upright upright = CLyImageDecoderThread::uprightFor(orientation);
    if (upright.mirror) BitmapFactory::mirror(*thumb);
    if (upright.rotation != 0) BitmapFactory::rotate(*thumb, upright.rotation);
    std::lock_guard<std::mutex> lock(*entry->mutex);
    entry->thumbnail = thumb;
  }
  Startup& startup = *entry->startup;
  {
    std::unique_lock<std::mutex> lock(*entry->mutex);
    // The wait ends after kStartupLimit even if no slot freed, and the decode goes ahead anyway.
    // With 8 cores, 7 slots fit all six photos; with 2 cores, one runs and the rest wait.
    startup.changed.wait_for(lock, kStartupLimit,
                             [&startup] { return !startup.limited || startup.running < startup.slots; });
    ++startup.running;
  }
  CLyImageDecoderThread decoder;
  decoder.set(0, entry->path, entry);
  decoder.setMaxDecodingSize(entry->maxW, entry->maxH);
  decoder.setPrefetchAllowed(false);
  // Runs synchronously on this thread. Prefetch is off, or run would call take for this same entry
  // and wait forever on its own done flag.
  decoder.run();
  std::lock_guard<std::mutex> lock(*entry->mutex);
  // Notifies, so threads waiting for a slot recheck it.
  --startup.running;
  startup.changed.notify_all();
}

}  // namespace

// A std::list keeps each Entry at a fixed address while its thread holds a pointer to it.
struct _CLyDecodePrefetchImpl {
  std::mutex mutex;
  std::condition_variable doneChanged;
  std::list<Entry> entries;
  Startup startup;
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

// clear joins the previous threads before the lock is taken. hardware_concurrency may report 0,
// which still yields one slot.
void CLyDecodePrefetch::start(const std::vector<std::string>& paths, float maxW, float maxH) {
  clear();
  std::lock_guard<std::mutex> lock(_pv->mutex);
  _pv->startup.slots = std::max(1, (int)std::thread::hardware_concurrency() - 1);
  for (size_t i = 0; i < paths.size() && i < kMaxPhotos; ++i) {
    // Threads start while start holds the mutex, so any that reach a lock block until start
    // returns.
    Entry& entry = _pv->entries.emplace_back();
    entry.path = paths[i];
    entry.maxW = maxW;
    entry.maxH = maxH;
    entry.mutex = &_pv->mutex;
    entry.doneChanged = &_pv->doneChanged;
    entry.startup = &_pv->startup;
    try {
      // Without a thread, the entry is marked done and taken, so take skips it and returns false.
      entry.thread = std::thread(run, &entry);
    } catch (const std::system_error& e) {
      LYLOG_E("No thread to prefetch %s: %s", entry.path.c_str(), e.what());
      entry.done = true;
      entry.taken = true;  // the screen decodes it itself
    }
  }
}

// Sizes must match exactly. The entry is marked taken before waiting, so a second take of the same
// path skips it. wait releases the mutex while the decode finishes.
bool CLyDecodePrefetch::take(const std::string& path, float maxW, float maxH, Bitmap** bitmap,
                             DecodeStatus* why) {
  std::unique_lock<std::mutex> lock(_pv->mutex);
  for (Entry& entry : _pv->entries) {
    if (entry.taken || entry.path != path || entry.maxW != maxW || entry.maxH != maxH) continue;
    entry.taken = true;
    _pv->doneChanged.wait(lock, [&entry] { return entry.done; });
    *bitmap = entry.result;
    *why = entry.why;
    // Nulled so the Entry destructor will not delete the bitmap now owned by the caller.
    entry.result = nullptr;
    return true;
  }
  return false;
}

// Clones the bitmap, so the caller owns its copy and the entry keeps the original for later calls.
Bitmap* CLyDecodePrefetch::thumbnail(const std::string& path) {
  std::lock_guard<std::mutex> lock(_pv->mutex);
  for (Entry& entry : _pv->entries)
    if (entry.path == path && entry.thumbnail) return BitmapFactory::clone(*entry.thumbnail);
  return nullptr;
}

void CLyDecodePrefetch::endStartup() {
  std::lock_guard<std::mutex> lock(_pv->mutex);
  _pv->startup.limited = false;
  _pv->startup.changed.notify_all();
}

// Entries are swapped out under the lock but joined outside it: the threads need that mutex to
// finish, so joining under it would deadlock. Untaken results die with `old`.
void CLyDecodePrefetch::clear() {
  std::list<Entry> old;
  {
    std::lock_guard<std::mutex> lock(_pv->mutex);
    old.swap(_pv->entries);
  }
  for (Entry& entry : old)
    if (entry.thread.joinable()) entry.thread.join();
}
