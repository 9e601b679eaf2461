#pragma once
// The save tests' world: a storage root, media database and share recorder
// of the test's own, photos, and the screen's buttons, popups and menu
// reached the way a finger reaches them.

#include <Elementary.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/AppRunner.h"
#include "tests/support/TestSupport.h"

class CLyMainView;

namespace pictavo::test {

// Environment of one test: PICTAVO_STORAGE_ROOT (internal storage under
// "internal", the SD card under "sdcard" once made), PICTAVO_MEDIA_DB, a
// share command that writes what it is given to a file, the C locale with
// English texts.
class SaveWorld {
 public:
  SaveWorld();
  TempDir dir;
  std::string root() const { return dir.file("storage"); }
  std::string internalAlbum() const { return root() + "/internal/DCIM/Collage"; }
  std::string sdAlbum() const { return root() + "/sdcard/DCIM/Collage"; }
  std::string mediaDb() const { return dir.file("media.db"); }
  // A camera-like JPEG; `noisy` makes one that compresses badly.
  std::string photo(const std::string& name, unsigned seed, int w = 640, int h = 480, bool noisy = false);
  // Makes internal storage (or the SD card) count as unusable: a link that
  // loops, so its space cannot be read.
  void breakStorage(const std::string& name);
  // The paths the share command got, oldest first.
  std::vector<std::string> shared() const;

 private:
  ScopedEnv mRoot, mMedia, mShare, mSdCard, mLang, mLanguage;
};

// Every entry of a folder, hidden ones included, sorted ("" entries none).
std::vector<std::string> listFolder(const std::string& dir);
// Paths recorded in the media database named by PICTAVO_MEDIA_DB.
std::vector<std::string> mediaRows();
// The texts posted since the last notification_clear_posted().
std::vector<std::string> posted();
// Number of "CLAY" usage records so far, and the extra text of the last.
int collageRecords(std::string* lastExtra = nullptr);
// A complete JPEG (SOI ... EOI) that decodes; its size when asked.
bool isWholeJpeg(const std::string& path, int* w = nullptr, int* h = nullptr);

// Runs the main loop with its idlers, which runMainLoop (one iteration at a
// time, never idle) does not reach.
void settle(double seconds);
// Waits until the screen shows its photos.
bool waitForCollage(TestApp& app, double timeout = 10.0);
// Taps the centre of an object (false when it is not shown).
bool tapObject(Pointer& pointer, Evas_Object* obj);
bool tapItem(Pointer& pointer, Elm_Object_Item* item);
// Taps toolbar item `index` (0 layout, 1 ratio, 2 border, or a cell action).
bool tapToolbar(TestApp& app, Pointer& pointer, int index);
// Taps the title's back or save button.
bool tapBack(TestApp& app, Pointer& pointer);
bool tapSave(TestApp& app, Pointer& pointer);
// Taps the centre of cell `index`.
void tapCell(TestApp& app, Pointer& pointer, int index);
// The swallowed content of a part of the screen's layout.
Evas_Object* screenPart(TestApp& app, const char* part);
// The popup of that name while it is shown, its button `n` (1..3).
Evas_Object* findPopup(TestApp& app, const char* name);
Evas_Object* popupButton(Evas_Object* popup, int n);
// The more menu's item labels (empty when no menu is open), and a tap on one.
std::vector<std::string> menuLabels();
bool tapMenuItem(Pointer& pointer, const std::string& label);

}  // namespace pictavo::test
