/*
 * Gives the save tests their own storage, media database and share recorder, and reaches the
 * screen the way a finger does. SaveWorld sets environment variables and makes the storage folders
 * before the app starts. The query helpers (listFolder, mediaRows, posted, collageRecords,
 * isWholeJpeg) read back what a save produced. The tap helpers find an object's on-screen centre
 * and feed a tap there through Pointer. settle and waitForCollage drive the Ecore main loop
 * between steps, so animations and idlers finish before the next check.
 */
#include "tests/save/SaveTestSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app-assist/WMenuPopupController.h"
#include "codec/Bitmap.h"
#include "codec/BitmapFactory.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/brelmo_log.h"
#include "platform/media_content.h"
#include "platform/notification.h"
#include "tests/support/TestImages.h"
#include "view/CLyMainView.h"

// Evas.h does not declare it outside its beta API.
extern "C" const Efl_Class* efl_canvas_group_class_get(void);

namespace pictavo::test {

namespace {

// Writes the file it is given to the list the test reads.
const char kShareRecorder[] = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n";

// The geometry is read before the checks so that one call covers every case; a hidden or
// zero-sized object returns false and leaves x and y untouched.
bool centreOf(Evas_Object* obj, int* x, int* y) {
  int ox = 0, oy = 0, w = 0, h = 0;
  evas_object_geometry_get(obj, &ox, &oy, &w, &h);
  if (!obj || !evas_object_visible_get(obj) || w <= 0 || h <= 0) return false;
  *x = ox + w / 2;
  *y = oy + h / 2;
  return true;
}

}  // namespace

SaveWorld::SaveWorld()
    : mRoot("PICTAVO_STORAGE_ROOT", nullptr),
      mMedia("PICTAVO_MEDIA_DB", nullptr),
      mShare("PICTAVO_SHARE_COMMAND", nullptr),
      mSdCard("PICTAVO_SDCARD_DIR", nullptr),
      mLang("LANG", "C.UTF-8"),
      mLanguage("LANGUAGE", "en") {
  // Each of these variables is also held by a ScopedEnv member, so the values set here stay
  // confined to this test's lifetime.
  setenv("PICTAVO_STORAGE_ROOT", root().c_str(), 1);
  setenv("PICTAVO_MEDIA_DB", mediaDb().c_str(), 1);
  const std::string recorder = dir.file("share.sh");
  // The script appends its first argument to "<script path>.log", which is the share.sh.log that
  // shared() reads back.
  writeFileBytes(recorder, kShareRecorder);
  chmod(recorder.c_str(), 0755);
  setenv("PICTAVO_SHARE_COMMAND", recorder.c_str(), 1);
  mkdir(root().c_str(), 0755);
  mkdir((root() + "/internal").c_str(), 0755);
  // This runs after LANG and LANGUAGE are set, so the process locale follows them.
  setlocale(LC_ALL, "");
  ensureElm();
  notification_clear_posted();
}

std::string SaveWorld::photo(const std::string& name, unsigned seed, int w, int h, bool noisy) {
  const std::string path = dir.file(name);
  PixelFn pixel = photoLike(seed);
  // The noisy pixel hashes x, y and seed into each channel independently, so neighbouring pixels
  // are unrelated and the JPEG stays large.
  if (noisy) {
    pixel = [seed](int x, int y) -> Rgba {
      uint32_t n = (uint32_t)x * 2654435761u ^ (uint32_t)y * 2246822519u ^ seed * 3266489917u;
      n = (n ^ (n >> 15)) * 2246822519u;
      n ^= n >> 13;
      return {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), 255};
    };
  }
  EXPECT_TRUE(writeJpeg(path, w, h, pixel));
  return path;
}

void SaveWorld::breakStorage(const std::string& name) {
  const std::string path = root() + "/" + name;
  std::filesystem::remove_all(path);
  // The link points at its own path, so any lookup through it fails with a loop error instead of
  // finding a folder.
  ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0);
}

std::vector<std::string> SaveWorld::shared() const {
  std::vector<std::string> paths;
  // If the recorder never ran, the log does not exist, the stream fails at once and the list is
  // empty.
  std::ifstream in(dir.file("share.sh.log"));
  for (std::string line; std::getline(in, line);) paths.push_back(line);
  return paths;
}

std::vector<std::string> listFolder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  // A folder that cannot be opened leaves d null, so the loop never runs and the result is empty.
  while (struct dirent* e = d ? readdir(d) : nullptr) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> mediaRows() {
  media_info_s* rows = nullptr;
  size_t count = 0;
  std::vector<std::string> paths;
  // A failed query gives an empty list, and null paths become "", so the row count is kept.
  if (media_content_list(nullptr, &rows, &count) != MEDIA_CONTENT_ERROR_NONE) return paths;
  for (size_t i = 0; i < count; ++i) paths.emplace_back(rows[i].path ? rows[i].path : "");
  media_content_free_rows(rows, count);
  return paths;
}

std::vector<std::string> posted() {
  std::vector<std::string> texts;
  for (size_t i = 0; i < notification_get_posted_count(); ++i) {
    char* text = notification_get_posted(i);
    texts.emplace_back(text ? text : "");
    // Each posted text is freed here after copying; a null text is recorded as "".
    free(text);
  }
  return texts;
}

int collageRecords(std::string* lastExtra) {
  brelmo_log_record_s* records = nullptr;
  size_t count = 0;
  int found = 0;
  // Returns -1 when the log cannot be listed. Otherwise it counts only "CLAY" records, and
  // lastExtra keeps the extra text of the last one found; it is left untouched when there are
  // none.
  if (brelmo_log_list(&records, &count) != 0) return -1;
  for (size_t i = 0; i < count; ++i) {
    if (!records[i].feature || strcmp(records[i].feature, "CLAY") != 0) continue;
    ++found;
    if (lastExtra) *lastExtra = records[i].extra ? records[i].extra : "";
  }
  brelmo_log_free_records(records, count);
  return found;
}

bool isWholeJpeg(const std::string& path, int* w, int* h) {
  const std::string bytes = readFileBytes(path);
  // The first two bytes must be the JPEG start-of-image marker FF D8 and the last two the
  // end-of-image marker FF D9, so a file cut short fails before any decoding.
  if (bytes.size() < 4 || (uint8_t)bytes[0] != 0xFF || (uint8_t)bytes[1] != 0xD8 ||
      (uint8_t)bytes[bytes.size() - 2] != 0xFF || (uint8_t)bytes[bytes.size() - 1] != 0xD9)
    return false;
  DecodeOptions options;
  // parseImage fills outWidth and outHeight with the full size; any return other than 1 counts as
  // failure.
  if (BitmapFactory::parseImage(path, options) != 1) return false;
  if (w) *w = options.outWidth;
  if (h) *h = options.outHeight;
  // Scaled down, but every byte of the file is read.
  std::unique_ptr<Bitmap> bitmap(BitmapFactory::decodeFile(path, options, 64, 64, 0));
  return bitmap != nullptr;
}

void settle(double seconds) {
  struct Wake {
    Ecore_Timer* timer = nullptr;
  } wake;
  const double end = ecore_time_get() + seconds;
  while (ecore_time_get() < end) {
    // A 5 ms timer ensures the blocking iteration wakes up even when nothing else is due. The
    // callback nulls the pointer when it fires, so only a timer that has not fired is deleted, and
    // none outlives the stack-held Wake.
    wake.timer = ecore_timer_add(
        0.005,
        [](void* data) {
          static_cast<Wake*>(data)->timer = nullptr;
          return ECORE_CALLBACK_CANCEL;
        },
        &wake);
    ecore_main_loop_iterate_may_block(1);
    if (wake.timer) ecore_timer_del(wake.timer);
  }
}

bool waitForCollage(TestApp& app, double timeout) {
  const bool shown = runMainLoopUntil(
      [&] {
        CLyMainView* view = app.getMainView();
        return view && view->getMultiGrid() && !view->isDecoding() && view->getSrcItemList()->count() >= 2 &&
               view->getSrcItemList()->get(0)->getBitmap();
      },
      timeout);
  // This runs even after a timeout, and the result still reports whether the condition was met.
  settle(0.6);  // the title and toolbar slide in
  return shown;
}

bool tapObject(Pointer& pointer, Evas_Object* obj) {
  int x = 0, y = 0;
  if (!centreOf(obj, &x, &y)) return false;
  pointer.tap(x, y);
  return true;
}

bool tapItem(Pointer& pointer, Elm_Object_Item* item) {
  // A tracking object follows the item's geometry; it is read and then released at once, and a
  // missing item or empty geometry gives false without a tap.
  Evas_Object* track = item ? elm_object_item_track(item) : nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  if (track) evas_object_geometry_get(track, &x, &y, &w, &h);
  if (item) elm_object_item_untrack(item);
  if (w <= 0 || h <= 0) return false;
  pointer.tap(x + w / 2, y + h / 2);
  return true;
}

bool tapToolbar(TestApp& app, Pointer& pointer, int index) {
  CLyGengrid* toolbar = app.getMainView()->getToolbar();
  Elm_Object_Item* item = toolbar ? elm_gengrid_first_item_get(toolbar->getGengrid()) : nullptr;
  // The toolbar shows items 0-2, or the cell actions from 3 on.
  for (int i = index >= 3 ? 3 : 0; item && i < index; ++i) item = elm_gengrid_item_next_get(item);
  const bool tapped = tapItem(pointer, item);
  runMainLoop(0.6);  // panels slide in after a short delay
  return tapped;
}

Evas_Object* screenPart(TestApp& app, const char* part) {
  Evas_Object* base = app.getMainView() ? app.getMainView()->getEvasObj() : nullptr;
  return base ? elm_object_part_content_get(base, part) : nullptr;
}

bool tapBack(TestApp& app, Pointer& pointer) {
  Evas_Object* holder = screenPart(app, LyTheme::Base::kLeftBtn);
  // The back button sits inside the title's left-button holder; either part missing gives false.
  return holder && tapObject(pointer, elm_object_part_content_get(holder, LyTheme::Title::kPrevBtn));
}

bool tapSave(TestApp& app, Pointer& pointer) {
  return tapObject(pointer, app.getMainView()->getSaveButton());
}

void tapCell(TestApp& app, Pointer& pointer, int index) {
  CLyFloatRectangle r = app.getMainView()->getDrawRectList()->get(index);
  pointer.tap((int)(r.x1 + r.x2 / 2), (int)(r.y1 + r.y2 / 2));
}

Evas_Object* findPopup(TestApp& app, const char* name) {
  // A popup that still exists but is hidden counts as absent.
  Evas_Object* popup = evas_object_name_find(app.evas(), name);
  return popup && evas_object_visible_get(popup) ? popup : nullptr;
}

Evas_Object* popupButton(Evas_Object* popup, int n) {
  // Buttons are the parts "button1", "button2" and so on; a missing part, or a null popup, gives
  // null.
  const std::string part = "button" + std::to_string(n);
  return popup ? elm_object_part_content_get(popup, part.c_str()) : nullptr;
}

std::vector<std::string> menuLabels() {
  std::vector<std::string> labels;
  Evas_Object* menu = app_assist::WMenuPopupController::getCurrentMenu();
  // With no menu open, the loop does not run and the list is empty.
  for (Elm_Object_Item* it = menu ? elm_ctxpopup_first_item_get(menu) : nullptr; it;
       it = elm_ctxpopup_item_next_get(it)) {
    const char* text = elm_object_item_text_get(it);
    labels.emplace_back(text ? text : "");
  }
  return labels;
}

bool tapMenuItem(Pointer& pointer, const std::string& label) {
  settle(0.4);  // the menu opens with a short animation
  // Looks up the label's shown text object inside the current menu; no match gives false without a
  // tap.
  Evas_Object* shown = findShownText(app_assist::WMenuPopupController::getCurrentMenu(), label);
  return shown && tapObject(pointer, shown);
}

}  // namespace pictavo::test
