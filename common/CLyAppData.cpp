/*
 * Keeps the application-wide state in a private struct reached through `_pv`: the window
 * controller, the changeable colour and font tables, and whether the theme extension and overlay
 * were added. The constructor starts the feedback service and the resource manager, and the
 * destructor removes whatever the theme and table setters added before shutting both services
 * down. Screen sizes come from the window's screen size and rotation. The table getters load their
 * table on first use. setTextDomain binds the gettext domain and then hands over to setLanguage,
 * which picks the language list and the messages locale.
 */
#include "common/CLyAppData.h"

#include <Elementary.h>
#include <libintl.h>
#include <locale.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app-assist/WWindowController.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "platform/core/CLyLog.h"
#include "platform/core/app_common.h"
#include "platform/feedback.h"
#include "platform/system_settings.h"
#include "platform/window_rotation.h"

#define LY_COLOR_TABLE_FILE "code/changeableColorInfo.xml"
#define LY_FONT_TABLE_FILE "code/changeableFontInfo.xml"
#define LY_TEXT_DOMAIN "pictavo"

// The window controller is only stored, never deleted here. `themeExtension` records that
// setThemeExtension ran, so the destructor removes the extension and overlay only after they were
// added.
struct _CLyAppDataImpl {
  app_assist::WWindowController* window = nullptr;
  Uxt_Theme_Color_Table* colorTable = nullptr;
  Uxt_Theme_Font_Table* fontTable = nullptr;
  bool themeExtension = false;
};

// A failing feedback service is logged and construction goes on, so the object always exists.
CLyAppData::CLyAppData() : _pv(new _CLyAppDataImpl) {
  int ret = feedback_initialize();
  if (ret != 0) LYLOG_E("feedback_initialize error : %d", ret);
  CLyUtil::initResourceManager();
}

// The theme paths are looked up again rather than kept, and each returned string is freed right
// after use, as in setThemeExtension.
CLyAppData::~CLyAppData() {
  if (_pv->themeExtension) {
    if (char* path = CLyUtil::getEdjPath(LyTheme::File::kTheme)) {
      elm_theme_extension_del(nullptr, path);
      free(path);
    }
    if (char* path = CLyUtil::getEdjPath(LyTheme::File::kThemeOverlay)) {
      elm_theme_overlay_del(nullptr, path);
      free(path);
    }
  }
  if (_pv->colorTable) {
    uxt_theme_delete_color_table(_pv->colorTable);
    _pv->colorTable = nullptr;
  }
  if (_pv->fontTable) {
    uxt_theme_delete_font_table(_pv->fontTable);
    _pv->fontTable = nullptr;
  }
  int ret = feedback_deinitialize();
  if (ret != 0) LYLOG_E("feedback_deinitialize error : %d", ret);
  CLyUtil::releaseResourceManager();
  delete _pv;
}

void CLyAppData::setWindowController(app_assist::WWindowController* window) {
  _pv->window = window;
}

app_assist::WWindowController* CLyAppData::getWindowController() const {
  return _pv->window;
}

namespace {
// A null controller gives a null object, so callers test a single pointer.
Evas_Object* windowObject(app_assist::WWindowController* window) {
  return window ? window->getEvasObj() : nullptr;
}
}  // namespace

int CLyAppData::getWindowRotation() const {
  Evas_Object* win = windowObject(_pv->window);
  if (!win) {
    LYLOG_E("No window");
    return 0;
  }
  return window_rotation_get(win);
}

// Both pointers are checked before anything is written. Without a window the size stays 0 x 0.
// With a screen of 1080 x 1920 at rotation 90, the result is w = 1920 and h = 1080.
void CLyAppData::getScreenSize(int* w, int* h) const {
  if (!w) {
    LYLOG_E("Invalid param w");
    return;
  }
  if (!h) {
    LYLOG_E("Invalid param h");
    return;
  }
  int width = 0;
  int height = 0;
  Evas_Object* win = windowObject(_pv->window);
  if (!win) {
    LYLOG_E("No window");
  } else {
    window_screen_size_get(win, &width, &height);
  }
  int rotation = getWindowRotation();
  if (rotation == 0 || rotation == 180) {
    *w = width;
    *h = height;
  } else {
    *w = height;
    *h = width;
  }
}

// The screen is only asked for when a window exists. Otherwise 0 x 0 goes on and only the floors
// of maxDecodingSizeFor apply.
void CLyAppData::getMaxDecodingSize(float* w, float* h) const {
  int sw = 0, sh = 0;
  if (windowObject(_pv->window)) getScreenSize(&sw, &sh);
  maxDecodingSizeFor(sw, sh, w, h);
}

// `w` always gets the short side and `h` the long side, whatever the window's orientation. A
// window of 800 x 600 gives max(600, 1080) = 1080 by max(800, 1920) = 1920. A window of 2560 x
// 1440 gives 1440 by 2560.
void CLyAppData::maxDecodingSizeFor(int windowW, int windowH, float* w, float* h) {
  constexpr int kFloorShort = 1080, kFloorLong = 1920;
  const int shortSide = std::max(std::min(windowW, windowH), kFloorShort);
  const int longSide = std::max(std::max(windowW, windowH), kFloorLong);
  if (w) *w = (float)shortSide;
  if (h) *h = (float)longSide;
}

// The flag is set even when either file is missing, so a second call never adds anything twice.
void CLyAppData::setThemeExtension() {
  if (_pv->themeExtension) return;
  if (char* path = CLyUtil::getEdjPath(LyTheme::File::kTheme)) {
    elm_theme_extension_add(nullptr, path);
    free(path);
  } else {
    LYLOG_E("No theme extension: Pictavo's styles fall back to the default theme");
  }
  // The few default styles Pictavo restyles (the naviframe page that holds
  // the more button, the back button) can only be replaced by an overlay.
  if (char* path = CLyUtil::getEdjPath(LyTheme::File::kThemeOverlay)) {
    elm_theme_overlay_add(nullptr, path);
    free(path);
  } else {
    LYLOG_E("No theme overlay: the default naviframe page and back button are used");
  }
  uxt_theme_set_changeable_ui_enabled(true);
  _pv->themeExtension = true;
}

// On any failure `colorTable` stays null, so a later getColorTable tries again. The style is set
// before the table is applied.
void CLyAppData::setColorTable() {
  if (_pv->colorTable) return;
  char* path = CLyUtil::getImagePath(LY_COLOR_TABLE_FILE);
  if (!path) {
    LYLOG_E("Invalid path");
    return;
  }
  _pv->colorTable = uxt_theme_add_color_table(path);
  free(path);
  if (!_pv->colorTable) {
    LYLOG_E("Failed to get color table");
    return;
  }
  uxt_theme_set_style(0);
  uxt_theme_set_color_table(_pv->colorTable);
}

Uxt_Theme_Color_Table* CLyAppData::getColorTable() {
  if (!_pv->colorTable) setColorTable();
  return _pv->colorTable;
}

// Same pattern as setColorTable: loaded once, and a failure leaves null so the next getFontTable
// retries.
void CLyAppData::setFontTable() {
  if (_pv->fontTable) return;
  char* path = CLyUtil::getImagePath(LY_FONT_TABLE_FILE);
  if (!path) {
    LYLOG_E("Invalid path");
    return;
  }
  _pv->fontTable = uxt_theme_add_font_table(path);
  free(path);
  if (!_pv->fontTable) {
    LYLOG_E("Failed to get font table");
    return;
  }
  uxt_theme_set_font_table(_pv->fontTable);
}

Uxt_Theme_Font_Table* CLyAppData::getFontTable() {
  if (!_pv->fontTable) setFontTable();
  return _pv->fontTable;
}

// The folder is the resource path with "locale" appended directly, with no separator added between
// them. The path is copied into `locale` before it is freed.
void CLyAppData::setTextDomain() {
  char* res = app_get_resource_path();
  if (!res) {
    LYLOG_E("Failed to get res path");
    return;
  }
  std::string locale = std::string(res) + "locale";
  bindtextdomain(LY_TEXT_DOMAIN, locale.c_str());
  bind_textdomain_codeset(LY_TEXT_DOMAIN, "UTF-8");
  free(res);
  setLanguage(nullptr);
}

namespace {
// A null locale, as setlocale can return, counts as the plain C locale.
bool isPlainC(const char* locale) {
  return !locale || !strcmp(locale, "C") || !strcmp(locale, "POSIX");
}
}  // namespace

// `fromSettings` is freed only after its text is copied into `wanted`. A null language with no
// readable setting gives an empty `wanted`, and so a list of just "en".
void CLyAppData::setLanguage(const char* language) {
  char* fromSettings = nullptr;
  if (!language && system_settings_get_value_string(SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE, &fromSettings) ==
                       SYSTEM_SETTINGS_ERROR_NONE)
    language = fromSettings;
  // "de_DE.UTF-8@euro" -> "de_DE"
  std::string wanted = language ? language : "";
  wanted = wanted.substr(0, wanted.find_first_of(".@"));
  free(fromSettings);
  // gettext looks each text up in the languages of LANGUAGE in turn (de_DE,
  // de, then en), so English stands in for a missing catalogue or text.
  const std::string list = wanted.empty() || isPlainC(wanted.c_str()) ? "en" : wanted + ":en";
  // The last argument of 1 overwrites any LANGUAGE inherited from the environment.
  setenv("LANGUAGE", list.c_str(), 1);
  // ... except in the plain C locale of messages, a program's default, or
  // the one left when the environment names a locale that is not installed.
  if (isPlainC(setlocale(LC_MESSAGES, nullptr)) && isPlainC(setlocale(LC_MESSAGES, "")))
    setlocale(LC_MESSAGES, "C.UTF-8");
  // Setting the default domain again makes gettext forget the texts it has
  // looked up in the previous language.
  const std::string domain = textdomain(nullptr);
  textdomain(domain.c_str());
  const char* messages = setlocale(LC_MESSAGES, nullptr);
  LYLOG_D("texts in %s (messages locale %s)", list.c_str(), messages ? messages : "?");
}
