#include "app-entry/CLyRenderCommand.h"

#include <Efreet.h>
#include <Elementary.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app-assist/WWindowController.h"
#include "app-entry/CLyProcessSetup.h"
#include "codec/Bitmap.h"
#include "codec/BitmapFactory.h"
#include "common/CLyAppData.h"
#include "common/CLyUtil.h"
#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridSaver.h"
#include "control/CLySaveTemporary.h"
#include "model/CLyCollageState.h"
#include "model/CLyCollageStateFile.h"
#include "model/CLyImageDecoderThread.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "model/ILyMultiGridListener.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/core/CLyLog.h"
#include "platform/core/CLyStopRequest.h"
#include "view/CLyCellRestore.h"

namespace {

// PICTAVO_RENDER_TIMES=1 prints how long each step took, to stderr.
class StepTimer {
 public:
  StepTimer() : mOn(getenv("PICTAVO_RENDER_TIMES") != nullptr), mLast(std::chrono::steady_clock::now()) {}
  void mark(const char* step) {
    if (!mOn) return;
    auto now = std::chrono::steady_clock::now();
    const double cpu = threadCpuMs();
    fprintf(stderr, "pictavo: %-8s %7.1f ms (main thread CPU %5.1f ms)\n", step,
            std::chrono::duration<double, std::milli>(now - mLast).count(), cpu - mLastCpu);
    mLast = now;
    mLastCpu = cpu;
  }

 private:
  static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }
  bool mOn;
  std::chrono::steady_clock::time_point mLast;
  double mLastCpu = threadCpuMs();
};

StepTimer& stepTimer() {
  static StepTimer timer;
  return timer;
}

const int kMinPhotos = 2;
const int kMaxPhotos = 6;
const int kSaveLimit = 2000;

struct Options {
  std::string out;
  int layout = 0;
  int ratio = LY_RATIO_1_1;
  int margin = 1;
  int roundness = 0;
  CLyRectangle background{255, 255, 255, 255};
  int screenW = 1080, screenH = 1920;
  std::vector<std::string> photos;
  // --state: the collage comes from a saved state; photos[cellPhoto[i]] is
  // the photo of cell i (-1: an empty cell).
  std::string statePath;
  CLyCollageState state;
  std::vector<int> cellPhoto;
  bool collageOptions = false;  // --layout, --ratio, --margin, --roundness or --background given
};

// Every option of the command, its value and what it does: the parser, the
// usage line and `pictavo --help` all read this one table.
struct OptionRule {
  CLyRenderOption doc;
  bool (*apply)(const char* value, Options& o);
};

bool parseInt(const char* text, int lo, int hi, int& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = (int)v;
  return true;
}

bool parseColor(const char* text, CLyRectangle& out) {
  if (!text || text[0] != '#' || strlen(text) != 7) return false;
  for (int i = 1; i < 7; i++)
    if (!isxdigit((unsigned char)text[i])) return false;
  unsigned long v = strtoul(text + 1, nullptr, 16);
  out.set((int)((v >> 16) & 0xFF), (int)((v >> 8) & 0xFF), (int)(v & 0xFF), 255);
  return true;
}

bool parseSize(const char* text, int& w, int& h) {
  if (!text) return false;
  const char* x = strchr(text, 'x');
  if (!x) return false;
  std::string ws(text, x - text);
  return parseInt(ws.c_str(), 16, 8192, w) && parseInt(x + 1, 16, 8192, h);
}

bool parseRatio(const char* text, int& ratio) {
  const std::string r = text ? text : "";
  if (r == "1:1")
    ratio = LY_RATIO_1_1;
  else if (r == "3:4")
    ratio = LY_RATIO_3_4;
  else if (r == "9:16")
    ratio = LY_RATIO_9_16;
  else
    return false;
  return true;
}

const OptionRule kOptionRules[] = {
    {{"--layout", "N",
      "layout index for that many photos, from 0 (2 photos: 0-1, 3: 0-5, 4: 0-8, 5: 0-7, 6: 0-6); "
      "default 0"},
     [](const char* v, Options& o) { return parseInt(v, 0, 99, o.layout); }},
    {{"--ratio", "1:1|3:4|9:16", "aspect ratio of the collage; default 1:1"},
     [](const char* v, Options& o) { return parseRatio(v, o.ratio); }},
    {{"--margin", "0-10", "border margin around and between the photos; default 1"},
     [](const char* v, Options& o) { return parseInt(v, 0, 10, o.margin); }},
    {{"--roundness", "0-10", "corner roundness of the photos; default 0"},
     [](const char* v, Options& o) { return parseInt(v, 0, 10, o.roundness); }},
    {{"--background", "'#RRGGBB'", "background colour in the margins; default #FFFFFF"},
     [](const char* v, Options& o) { return parseColor(v, o.background); }},
    {{"--screen", "WxH",
      "screen size that bounds decoding, as on a device of that screen; default 1080x1920"},
     [](const char* v, Options& o) { return parseSize(v, o.screenW, o.screenH); }},
    {{"--state", "STATE.json|COLLAGE.jpg",
      "render a saved collage state again from its photos (a state file, or a collage saved by "
      "Pictavo); takes no photos and no collage option but --screen"},
     [](const char* v, Options& o) {
       if (!*v) return false;
       o.statePath = v;
       return true;
     }},
};

void usage() {
  std::string line = "usage: pictavo --render OUT.jpg";
  for (const OptionRule& rule : kOptionRules)
    if (strcmp(rule.doc.name, "--state") != 0)
      line += std::string(" [") + rule.doc.name + " " + rule.doc.value + "]";
  fprintf(stderr,
          "%s PHOTO...\n"
          "       pictavo --render OUT.jpg --state STATE.json|COLLAGE.jpg [--screen WxH]\n"
          "  2 to 6 photos; `pictavo --help` says what each option does.\n",
          line.c_str());
}

// Returns -1 on success, else the exit status.
int parseArgs(int argc, char** argv, Options& o) {
  if (argc < 3 || argv[2][0] == '-') {
    fprintf(stderr, "pictavo: --render needs the output file first\n");
    usage();
    return LY_RENDER_USAGE;
  }
  o.out = argv[2];
  for (int i = 3; i < argc; i++) {
    const std::string a = argv[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      const OptionRule* rule = nullptr;
      for (const OptionRule& r : kOptionRules)
        if (a == r.doc.name) rule = &r;
      if (!rule) {
        fprintf(stderr, "pictavo: unknown option %s\n", a.c_str());
        usage();
        return LY_RENDER_USAGE;
      }
      const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
      if (a != "--screen" && a != "--state") o.collageOptions = true;
      if (!v || !rule->apply(v, o)) {
        fprintf(stderr, "pictavo: bad value for %s: %s\n", a.c_str(), v ? v : "(missing)");
        usage();
        return LY_RENDER_USAGE;
      }
      i++;
    } else {
      o.photos.push_back(a);
    }
  }
  if (!o.statePath.empty() && (o.collageOptions || !o.photos.empty())) {
    fprintf(stderr, "pictavo: --state brings its own photos and settings; only --screen goes with it\n");
    usage();
    return LY_RENDER_USAGE;
  }
  if (o.statePath.empty() && (o.photos.size() < (size_t)kMinPhotos || o.photos.size() > (size_t)kMaxPhotos)) {
    fprintf(stderr, "pictavo: a collage takes %d to %d photos, %zu given\n", kMinPhotos, kMaxPhotos,
            o.photos.size());
    usage();
    return LY_RENDER_USAGE;
  }
  const size_t dot = o.out.rfind('.');
  std::string ext = dot == std::string::npos ? "" : o.out.substr(dot);
  for (char& c : ext) c = (char)tolower((unsigned char)c);
  if (ext != ".jpg" && ext != ".jpeg") {
    fprintf(stderr, "pictavo: the output must be a .jpg file: %s\n", o.out.c_str());
    return LY_RENDER_USAGE;
  }
  return -1;
}

// Collects the decoder threads' results (called on the worker threads).
class DecodeResults : public ILyMultiGridListener {
 public:
  explicit DecodeResults(size_t n) : mBitmaps(n, nullptr), mReasons(n, DECODE_OK) {}
  ~DecodeResults() override {
    for (Bitmap* b : mBitmaps) delete b;
  }
  void onInvalidateMultiGrid(int index, Bitmap* bitmap) override {
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || (size_t)index >= mBitmaps.size()) {
      delete bitmap;
      return;
    }
    delete mBitmaps[index];
    mBitmaps[index] = bitmap;
  }
  void onDecodeRefused(int index, DecodeStatus reason) override {
    std::lock_guard<std::mutex> lock(mMutex);
    if (index >= 0 && (size_t)index < mReasons.size()) mReasons[index] = reason;
  }
  DecodeStatus reason(size_t i) {
    std::lock_guard<std::mutex> lock(mMutex);
    return mReasons[i];
  }
  bool has(size_t i) {
    std::lock_guard<std::mutex> lock(mMutex);
    return mBitmaps[i] != nullptr;
  }
  Bitmap* take(size_t i) {
    std::lock_guard<std::mutex> lock(mMutex);
    Bitmap* b = mBitmaps[i];
    mBitmaps[i] = nullptr;
    return b;
  }

 private:
  std::mutex mMutex;
  std::vector<Bitmap*> mBitmaps;
  std::vector<DecodeStatus> mReasons;
};

// How the photos are decoded for this one save. The saved picture's size
// follows the largest photo as the screen would show it (the screen size
// ordered so that width <= height, like the main view), but each photo is
// decoded only as large as its cell in the saved picture needs: a 12 MP
// photo turned upright in a sixth of a 2000 x 2000 collage is decoded at 1/4, not at 1/2.
struct DecodePlan {
  float maxW = 0, maxH = 0;
  std::vector<std::pair<int, int>> screenSizes;  // per photo as the screen decodes it; 0 x 0 unreadable
  bool readable = false;                         // some photo could be read
  std::vector<float> coverW, coverH;             // per photo; 0 for no cell
  // Per photo: why its header could not be read (DECODE_OK when it could).
  // Such a photo gets neither a cell nor a decoder thread.
  std::vector<DecodeStatus> refused;
  // Per photo: decoded smaller than for the screen, for its cell alone.
  std::vector<bool> shrunk;
};

DecodePlan planDecoding(const Options& o) {
  DecodePlan plan;
  plan.maxW = (float)std::min(o.screenW, o.screenH);
  plan.maxH = (float)std::max(o.screenW, o.screenH);
  const size_t n = o.photos.size();
  plan.coverW.assign(n, 0.0f);
  plan.coverH.assign(n, 0.0f);
  plan.screenSizes.assign(n, {0, 0});
  plan.refused.assign(n, DECODE_OK);
  plan.shrunk.assign(n, false);
  std::vector<DecodeOptions> headers(n);
  std::vector<int> orientations(n, 0);
  int readableCount = 0;
  for (size_t i = 0; i < n; i++) {
    DecodeOptions header;
    const bool parsed = BitmapFactory::parseImage(o.photos[i], header) == 1;
    if (!parsed ||
        (!BitmapFactory::isSupportedType(header.imageType) && header.imageType != IMAGE_TYPE_PNG)) {
      plan.refused[i] = parsed ? DECODE_UNKNOWN_FORMAT : header.status;
      continue;
    }
    readableCount++;
    if (header.outWidth < 1 || header.outHeight < 1) continue;
    int w = 0, h = 0;
    orientations[i] = CLyUtil::getOrientation(o.photos[i]);
    CLyImageDecoderThread::computeTarget(header.outWidth, header.outHeight, orientations[i], plan.maxW,
                                         plan.maxH, &w, &h);
    plan.screenSizes[i] = {w, h};
    plan.readable = true;
    headers[i] = header;
  }
  // A state's photos decode as the screen shows them: its crops are in those pixels.
  if (!plan.readable || !o.statePath.empty()) return plan;
  CLyMultiGridStyleManager* styles = &CLyMultiGridStyleManager::getInstance();
  if (styles->getGridLayoutCount(2) == 0 && !styles->initialize()) return plan;  // render() reports it
  int saveW = 0, saveH = 0;
  const int m = readableCount;
  if (m > kMaxPhotos || o.layout >= styles->getGridLayoutCount(m) ||
      !CLyMultiGrid::computeSaveSize(plan.screenSizes, o.ratio, kSaveLimit, saveW, saveH))
    return plan;
  float rects[kMaxPhotos][4] = {};
  if (!styles->getDrawRects(m, o.ratio, o.layout, rects)) return plan;
  // The readable photos take the cells in order. Cells are left, top,
  // right, bottom fractions of the picture; margins only make them smaller,
  // so the whole fraction always covers.
  for (size_t i = 0, cell = 0; i < n; i++) {
    if (plan.refused[i] != DECODE_OK) continue;
    plan.coverW[i] = std::max(0.0f, rects[cell][2] - rects[cell][0]) * saveW;
    plan.coverH[i] = std::max(0.0f, rects[cell][3] - rects[cell][1]) * saveH;
    cell++;
    // As the decoder thread chooses: only a JPEG's DCT scale can go below
    // the screen's size for its cell.
    if (headers[i].imageType != IMAGE_TYPE_JPEG) continue;
    int w = plan.screenSizes[i].first, h = plan.screenSizes[i].second;
    CLyImageDecoderThread::computeCoverTarget(headers[i].outWidth, headers[i].outHeight, orientations[i],
                                              plan.coverW[i], plan.coverH[i], &w, &h);
    plan.shrunk[i] = w != plan.screenSizes[i].first || h != plan.screenSizes[i].second;
  }
  return plan;
}

// Decodes every readable photo (or those of `only`) on its own thread. The
// threads run while the main thread brings up the toolkit and the window.
class PhotoDecoder {
 public:
  PhotoDecoder(const Options& o, const DecodePlan& plan, const std::vector<bool>* only = nullptr)
      : mResults(o.photos.size()) {
    for (size_t i = 0; i < o.photos.size(); i++) {
      if (plan.refused[i] != DECODE_OK) mResults.onDecodeRefused((int)i, plan.refused[i]);
      if (plan.refused[i] != DECODE_OK || (only && !(*only)[i])) continue;
      auto t = std::make_unique<CLyImageDecoderThread>();
      t->setMaxDecodingSize(plan.maxW, plan.maxH);
      t->setCoverSize(plan.coverW[i], plan.coverH[i]);
      t->set((int)i, o.photos[i], &mResults);
      mThreads.push_back(std::move(t));
    }
    for (auto& t : mThreads) t->start();
  }
  ~PhotoDecoder() { join(); }
  void join() { mThreads.clear(); }  // deleting a thread object joins it
  DecodeResults& results() { return mResults; }

 private:
  DecodeResults mResults;
  std::vector<std::unique_ptr<CLyImageDecoderThread>> mThreads;
};

// Saves through the application's own save and says where the picture went.
int saveAndReport(app_assist::WWindowController* window, const CLyMultiGridSaveRequest& request,
                  const std::string& out, int count) {
  int status = LY_RENDER_OK;
  Evas_Object* parent = window->getBaseLayout() ? window->getBaseLayout() : window->getEvasObj();
  const CLySavedCollage saved = CLyMultiGridSaver::save(window->getEvasObj(), parent, request, out);
  if (saved.result != CLySaveResult::FAILED) {
    char* real = realpath(saved.path.c_str(), nullptr);
    printf("Collage of %d photos (%d x %d) saved to %s\n", count, saved.width, saved.height,
           real ? real : saved.path.c_str());
    free(real);
    // The picture is there; only its media-database entry is missing.
    if (saved.result == CLySaveResult::SAVED_NOT_CATALOGUED)
      fprintf(stderr, "pictavo: saved, not catalogued: the media database could not record it\n");
  } else if (!CLyStopRequest::isRequested()) {
    fprintf(stderr, "pictavo: the collage could not be written to %s (PICTAVO_LOG_LEVEL=E shows why)\n",
            out.c_str());
    status = LY_RENDER_FAILED;
  } else {
    status = LY_RENDER_FAILED;
  }
  stepTimer().mark("save");
  return status;
}

// The save of `state` (its border and colour, and the state itself carried
// in the picture) over these cells and photos.
CLyMultiGridSaveRequest saveRequestFor(const CLyCollageState& state, CLyMultiGridDrawRectList& cells,
                                       CLyMultiGridSrcItemList& items) {
  CLyMultiGridSaveRequest request;
  request.cells = &cells;
  request.items = &items;
  request.ratio = state.ratio;
  request.margin = state.margin;
  request.roundness = state.roundness;
  request.background = CLyRectangle(state.red, state.green, state.blue, state.alpha);
  request.limit = kSaveLimit;
  request.segments = CLyCollageStateFile::segmentsFor(state, time(nullptr));
  return request;
}

std::string absolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : path;
  free(real);
  return result;
}

int renderState(const Options& o, DecodeResults& results, app_assist::WWindowController* window);

int render(const Options& o, const DecodePlan& plan, PhotoDecoder& decoder) {
  CLyMultiGridStyleManager* styles = &CLyMultiGridStyleManager::getInstance();
  if (styles->getGridLayoutCount(2) == 0 && !styles->initialize()) {
    fprintf(stderr, "pictavo: the layout styles could not be read\n");
    return LY_RENDER_FAILED;
  }
  stepTimer().mark("styles");
  // A window controller on the buffer engine: the collage control lives in
  // a window like in the application, but nothing is shown.
  auto* window = new app_assist::WWindowController("pictavo-render");
  if (!window->precreate()) {
    fprintf(stderr, "pictavo: no canvas could be created\n");
    return LY_RENDER_FAILED;
  }
  stepTimer().mark("window");

  decoder.join();
  stepTimer().mark("decode");
  if (CLyStopRequest::isRequested()) {
    window->destroy();
    return LY_RENDER_FAILED;
  }
  if (!o.statePath.empty()) {
    const int status = renderState(o, decoder.results(), window);
    window->destroy();
    return status;
  }
  // A readable photo that could not be decoded leaves fewer photos, thus
  // other cells, which the planned sizes may not cover: decode again, for
  // the screen, as if there had been no plan, the photos that were decoded
  // smaller than that for their cells.
  DecodeResults& first = decoder.results();
  bool planned = plan.readable;
  std::vector<bool> redo(o.photos.size());
  for (size_t i = 0; i < o.photos.size(); i++) {
    redo[i] = plan.shrunk[i] && first.has(i);
    if (plan.refused[i] == DECODE_OK && !first.has(i)) planned = false;
  }
  std::unique_ptr<PhotoDecoder> again;
  if (!planned && plan.readable && std::count(redo.begin(), redo.end(), true) > 0) {
    DecodePlan screen = plan;
    std::fill(screen.coverW.begin(), screen.coverW.end(), 0.0f);
    std::fill(screen.coverH.begin(), screen.coverH.end(), 0.0f);
    again = std::make_unique<PhotoDecoder>(o, screen, &redo);
    again->join();
    if (CLyStopRequest::isRequested()) {
      window->destroy();
      return LY_RENDER_FAILED;
    }
  }
  CLyMultiGridSrcItemList items;
  for (size_t i = 0; i < o.photos.size(); i++) {
    DecodeResults& results = again && redo[i] ? again->results() : first;
    Bitmap* bitmap = results.take(i);
    if (!bitmap) {
      fprintf(stderr, "pictavo: skipping %s: %s\n", o.photos[i].c_str(),
              BitmapFactory::decodeStatusText(results.reason(i)));
      continue;
    }
    CLyMultiGridSrcItem* item = new (std::nothrow) CLyMultiGridSrcItem();
    if (!item) {
      delete bitmap;
      continue;
    }
    item->setPath(o.photos[i]);
    item->setBitmap(bitmap, true);
    items.add(item);
  }
  const int count = items.count();
  int status = LY_RENDER_OK;
  const int layouts = styles->getGridLayoutCount(count);
  CLyMultiGridDrawRectList cells;
  if (count < kMinPhotos) {
    fprintf(stderr, "pictavo: a collage needs at least %d usable photos, %d could be decoded\n", kMinPhotos,
            count);
    status = LY_RENDER_NO_PHOTOS;
  } else if (o.layout >= layouts) {
    fprintf(stderr, "pictavo: %d photos have layouts 0 to %d, not %d\n", count, layouts - 1, o.layout);
    status = LY_RENDER_USAGE;
  } else {
    float rects[6][4] = {};
    styles->getDrawRects(count, o.ratio, o.layout, rects);
    for (int i = 0; i < count; i++) {
      auto* cell = new (std::nothrow) CLyFloatRectangle(rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
      if (!cell || !cells.addItem(cell)) delete cell;
    }
    cells.setStyleIndex(o.layout);

    // The picture carries a state for editing again: the layout's cells, the
    // photos at the crops the cells fit them to.
    CLyCollageState state;
    state.imageCount = count;
    state.layout = o.layout;
    state.ratio = o.ratio;
    state.margin = o.margin;
    state.roundness = o.roundness;
    state.red = o.background.x, state.green = o.background.y, state.blue = o.background.w;
    state.alpha = o.background.h;
    for (int i = 0; i < count; i++) {
      CLyCellState cell;
      const CLyFloatRectangle* r = cells.getItem(i);
      if (r) cell.left = r->x1, cell.top = r->y1, cell.right = r->x2, cell.bottom = r->y2;
      cell.path = absolutePath(items.get(i)->getPath());
      state.cells.push_back(cell);
    }
    CLyMultiGridSaveRequest request = saveRequestFor(state, cells, items);
    if (planned) request.screenSizes = plan.screenSizes;
    status = saveAndReport(window, request, o.out, count);
  }
  window->destroy();
  cells.clear(true);
  items.clear(true);
  return status;
}

// The collage of a saved state: its cells, its photos with their edits
// replayed and their crops, its border and colour. A photo that cannot be
// decoded leaves its cell empty.
int renderState(const Options& o, DecodeResults& results, app_assist::WWindowController* window) {
  CLyCollageState state = o.state;
  if (state.layout >= CLyMultiGridStyleManager::getInstance().getGridLayoutCount((int)state.cells.size())) {
    fprintf(stderr, "pictavo: the state names layout %d, which %zu photos do not have\n", state.layout,
            state.cells.size());
    return LY_RENDER_BAD_STATE;
  }
  CLyMultiGridSrcItemList items;
  CLyMultiGridDrawRectList cells;
  int photos = 0;
  for (size_t i = 0; i < state.cells.size(); i++) {
    CLyCellState& cell = state.cells[i];
    auto* rect = new (std::nothrow) CLyFloatRectangle(cell.left, cell.top, cell.right, cell.bottom);
    if (!rect || !cells.addItem(rect)) delete rect;
    const int photo = o.cellPhoto[i];
    Bitmap* bitmap = photo >= 0 ? results.take(photo) : nullptr;
    if (photo >= 0 && !bitmap) {
      fprintf(stderr, "pictavo: cell %zu stays empty: %s: %s\n", i + 1, cell.path.c_str(),
              BitmapFactory::decodeStatusText(results.reason(photo)));
      CLyCellState empty;
      empty.left = cell.left, empty.top = cell.top, empty.right = cell.right, empty.bottom = cell.bottom;
      cell = empty;
    }
    CLyMultiGridSrcItem* item = new (std::nothrow) CLyMultiGridSrcItem(cell.path, bitmap == nullptr);
    if (!item) {
      delete bitmap;
      cells.clear(true);
      items.clear(true);
      return LY_RENDER_FAILED;
    }
    if (bitmap) {
      item->setBitmap(bitmap, true);
      item->setEdits(cell.edits);
      if (lyReplayCellEdits(item) > 0)
        fprintf(stderr, "pictavo: cell %zu: an effect could not be replayed\n", i + 1);
      cell.edits = item->getEdits();
      lyApplyCellCrop(item, cell);
      photos++;
    }
    items.add(item);
  }
  int status = LY_RENDER_OK;
  if (photos == 0) {
    fprintf(stderr, "pictavo: none of the collage's photos could be decoded\n");
    status = LY_RENDER_NO_PHOTOS;
  } else {
    cells.setStyleIndex(state.layout);
    CLyMultiGridSaveRequest request = saveRequestFor(state, cells, items);
    status = saveAndReport(window, request, o.out, photos);
  }
  cells.clear(true);
  items.clear(true);
  return status;
}

// Reads the state of --state and finds its photos: a photo moved, changed
// or gone leaves its cell empty (said on stderr). -1 when the state can be
// rendered, else the exit status.
int loadState(Options& o) {
  std::string why;
  if (!CLyCollageStateFile::load(o.statePath, o.state, &why)) {
    fprintf(stderr, "pictavo: %s: not a collage state: %s\n", o.statePath.c_str(), why.c_str());
    return LY_RENDER_BAD_STATE;
  }
  CLyCollageState checked = o.state;
  CLyCollageStateFile::dropMissingPhotos(checked);
  for (size_t i = 0; i < checked.cells.size(); i++) {
    if (checked.cells[i].isEmpty() && !o.state.cells[i].isEmpty())
      fprintf(stderr, "pictavo: cell %zu stays empty: %s was moved, changed or deleted\n", i + 1,
              o.state.cells[i].path.c_str());
    o.cellPhoto.push_back(checked.cells[i].isEmpty() ? -1 : (int)o.photos.size());
    if (!checked.cells[i].isEmpty()) o.photos.push_back(checked.cells[i].path);
  }
  o.state = checked;
  if (o.photos.empty()) {
    fprintf(stderr, "pictavo: none of the collage's photos is where it was\n");
    return LY_RENDER_NO_PHOTOS;
  }
  return -1;
}

}  // namespace

namespace {
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// After a stop request: the status of a process ended by the signal (128 +
// its number: 143 for SIGTERM, 130 for SIGINT), with nothing written.
int stoppedStatus() {
  const int signal = CLyStopRequest::signal();
  fprintf(stderr, "pictavo: stopped by %s; nothing was written\n",
          signal == SIGINT ? "SIGINT" : (signal == SIGTERM ? "SIGTERM" : "a stop request"));
  return 128 + (signal ? signal : SIGTERM);
}
}  // namespace

std::vector<CLyRenderOption> renderOptions() {
  std::vector<CLyRenderOption> docs;
  for (const OptionRule& rule : kOptionRules) docs.push_back(rule.doc);
  return docs;
}

int runRenderCommand(int argc, char** argv) {
  Options o;
  int status = parseArgs(argc, argv, o);
  if (status >= 0) return status;
  if (!o.statePath.empty()) {
    // Read before anything starts: a bad state ends the command at once.
    if (!getenv("PICTAVO_LOG_LEVEL")) dlog_set_min_priority(DLOG_FATAL);
    status = loadState(o);
    if (status >= 0) return status;
  }
  std::string notice;
  const bool homeOk = CLyProcessSetup::ensureUsableHome(notice);
  if (!notice.empty()) fprintf(stderr, "pictavo: %s\n", notice.c_str());
  if (!homeOk) return LY_RENDER_FAILED;
  // What an earlier render killed while saving left next to the output.
  CLySaveTemporary::removeStale(folderOf(o.out));
  // SIGTERM and SIGINT stop the command from here on.
  CLyStopRequest::clear();
  CLyProcessSetup::takeStopSignals();
  // Headless whatever the environment: the picture goes to a file only.
  setenv("ELM_ENGINE", "buffer", 1);
  // The command reports every failure itself; the application's log joins
  // in only when asked for (PICTAVO_LOG_LEVEL, EINA_LOG_LEVEL).
  if (!getenv("PICTAVO_LOG_LEVEL")) dlog_set_min_priority(DLOG_FATAL);
  setenv("EINA_LOG_LEVEL", "0", 0);
  setenv("ECORE_NO_SYSTEM_MODULES", "1", 0);
  setenv("EINA_LOG_BACKTRACE", "-1", 0);
  stepTimer().mark("args");
  // The application data (with the lock around PNG decoding) exists before
  // any decoder thread asks for it: its lazy creation is not thread-safe.
  CLyAppData::getInstance();
  // Decoding starts first: it is the longest step and needs no toolkit.
  const DecodePlan plan = planDecoding(o);
  stepTimer().mark("plan");
  PhotoDecoder decoder(o, plan);
  // The main loop library puts handlers of its own for both signals in
  // place as it starts (and would swallow them): ours take over again
  // right after it.
  const bool ecoreUp = ecore_init() > 0;
  CLyProcessSetup::takeStopSignals();
  // Nothing here looks up desktop files, icons or MIME types: without this
  // the toolkit starts the efreet daemon, which builds its caches in three
  // more processes, all competing with the decoding for the CPU.
  efreet_cache_disable();
  if (!ecoreUp || !elm_init(argc, argv)) {
    fprintf(stderr, "pictavo: the toolkit could not start\n");
    decoder.join();
    if (ecoreUp) ecore_shutdown();
    CLyProcessSetup::releaseStopSignals();
    return LY_RENDER_FAILED;
  }
  stepTimer().mark("elm_init");
  status = CLyStopRequest::isRequested() ? LY_RENDER_FAILED : render(o, plan, decoder);
  decoder.join();
  elm_shutdown();
  ecore_shutdown();
  // A stop that came after the collage was saved lets the command succeed.
  if (status != LY_RENDER_OK && CLyStopRequest::isRequested()) status = stoppedStatus();
  CLyProcessSetup::releaseStopSignals();
  return status;
}
