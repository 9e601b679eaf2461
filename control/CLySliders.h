#pragma once
// The border options panel: two labelled sliders (0 to 10) and a
// background-colour button with a swatch, in the "LyLayoutBorder" layout.
// Items report to their handler with their own object; a slider handler
// reads the value itself.
//
// Building: construct, set the key and close handlers, prepare(win, parent),
// append the two sliders and then the colour button, attach through
// CLyControlManager.

#include <Evas.h>

#include <functional>

#include "common/CLyRectangle.h"
#include "control/CLyControl.h"

class CLyEvent;
struct _CLySlidersImpl;

class CLySliders : public CLyControl {
 public:
  using ItemHandler = std::function<void(Evas_Object* item, void* userData)>;
  using KeyHandler = std::function<void(bool* destroy)>;
  using CloseHandler = std::function<void(const CLyEvent& event)>;

  CLySliders();
  CLySliders(const CLySliders&) = delete;
  CLySliders& operator=(const CLySliders&) = delete;

  const char* getClassName() const override { return "CLySliders"; }

  // Loads the layout; false (logged) on a null window or parent or a missing layout.
  bool prepare(Evas_Object* win, Evas_Object* parent);

  // A slider (range 0.0 to 10.0) labelled with the string id `labelId`; the
  // layout has places for two, later ones are refused (null, logged).
  Evas_Object* appendItem(const char* labelId, ItemHandler handler, void* userData);
  // The colour button with a swatch tinted `color` (r, g, b, a 0..255 in x,
  // y, w, h, as the collage keeps its background colour). Only as the third
  // item, after both sliders; null otherwise.
  Evas_Object* appendItem(const char* labelId, const CLyRectangle& color, ItemHandler handler,
                          void* userData);

  // The item that reported last (from 0), -1 before any.
  int getCurrentIndex() const;

  void setBackKeyHandler(KeyHandler handler);
  void setMoreKeyHandler(KeyHandler handler);
  void setCloseHandler(CloseHandler handler);

  // CLOSE_OPTIONS: the close handler.
  void onEvent(const CLyEvent& event) override;

 protected:
  ~CLySliders() override;
  Evas_Object* onCreateView(Evas_Object* parent, void* param) override;

 private:
  _CLySlidersImpl* _pv;
};
