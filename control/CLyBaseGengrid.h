#pragma once
// The elementary gengrid as every grid of buttons wants it: added to a parent,
// horizontal, no bounce and no scroll bars, selecting again on every click,
// expanding and filling, and told about language changes.

#include <Evas.h>

class CLyBaseGengrid {
 public:
  CLyBaseGengrid() = default;
  virtual ~CLyBaseGengrid() = default;
  CLyBaseGengrid(const CLyBaseGengrid&) = delete;
  CLyBaseGengrid& operator=(const CLyBaseGengrid&) = delete;

  // Adds and configures the gengrid under `parent`; false (logged) when a
  // window or parent is missing or the gengrid cannot be made.
  bool create(Evas_Object* win, Evas_Object* parent);

  // The gengrid heard "language,changed": refresh the realised items.
  virtual void onChangeLanguage();

  Evas_Object* getWindow() const { return _win; }
  Evas_Object* getParent() const { return _parent; }
  Evas_Object* getGengrid() const { return _gengrid; }

 protected:
  // For the owner that learns its gengrid is gone.
  void _forgetGengrid() { _gengrid = nullptr; }

 private:
  static void __onLanguageChanged(void* data, Evas_Object* obj, void* event);

  Evas_Object* _win = nullptr;
  Evas_Object* _parent = nullptr;
  Evas_Object* _gengrid = nullptr;
};
