#pragma once
// Application-wide data: the window controller (so any screen reaches the
// window), the screen size for the current rotation, the theme resources
// (theme extension, changeable colour and font tables), the text domain, the
// feedback service, and one process-wide mutex (held around PNG decoding by
// the decoder threads).

#include "common/CLySingleton.h"
#include "platform/uxt_theme.h"

namespace app_assist {
class WWindowController;
}

struct _CLyAppDataImpl;

class CLyAppData : public CLySingleton<CLyAppData> {
 public:
  ~CLyAppData() override;

  void setWindowController(app_assist::WWindowController* window);
  app_assist::WWindowController* getWindowController() const;

  // Window rotation in degrees (0 without a window).
  int getWindowRotation() const;
  // Screen size as seen in the current rotation (width and height swapped at
  // 90 and 270 degrees). Null out-parameters are logged and nothing is written.
  void getScreenSize(int* w, int* h) const;
  // The largest size a photo is decoded at (width <= height), for the
  // window as it is now: see maxDecodingSizeFor.
  void getMaxDecodingSize(float* w, float* h) const;
  // The rule: the screen the application fills (a window of w x h), but at
  // least a full-HD phone screen, so that a small desktop window still
  // shows sharp photos when enlarged and saves full-size collages (the
  // saved picture follows the decoded size). 0 x 0: before any window.
  static void maxDecodingSizeFor(int windowW, int windowH, float* w, float* h);

  void setThemeExtension();
  void setColorTable();
  Uxt_Theme_Color_Table* getColorTable();
  void setFontTable();
  Uxt_Theme_Font_Table* getFontTable();
  // Binds the text domain to the resource locale folder and sets the
  // language of the environment (setLanguage).
  void setTextDomain();
  // Makes `language` ("de_DE"; null: the one of the system settings) the
  // language of the texts. A language without a catalogue, and any text its
  // catalogue lacks, shows English.
  static void setLanguage(const char* language);

  // The process-wide mutex; not recursive. It needs none of the other data,
  // so taking it never builds the instance (common/CLyAppDataLock.cpp).
  static void lock();
  static void unlock();

 private:
  friend class CLySingleton<CLyAppData>;
  CLyAppData();

  _CLyAppDataImpl* _pv;
};
