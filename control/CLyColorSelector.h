#pragma once
// The background-colour picker: the palette of an elementary colour
// selector ("colorplane" style) whose item of the current colour is shown
// selected; a colour outside the palette is shown on the last palette item.
// Choosing a palette item calls the palette handler.

#include <Evas.h>

#include <functional>

#include "control/CLyControl.h"

class CLyEvent;
struct _CLyColorSelectorImpl;

class CLyColorSelector : public CLyControl {
 public:
  using PaletteHandler = std::function<void(int r, int g, int b, int a)>;
  using KeyHandler = std::function<void(bool* destroy)>;
  using CloseHandler = std::function<void(const CLyEvent& event)>;

  // The current colour, 0..255 each.
  CLyColorSelector(int r, int g, int b, int a);
  CLyColorSelector(const CLyColorSelector&) = delete;
  CLyColorSelector& operator=(const CLyColorSelector&) = delete;

  const char* getClassName() const override { return "CLyColorSelector"; }

  void setPaletteHandler(PaletteHandler handler);
  void setBackKeyHandler(KeyHandler handler);
  void setMoreKeyHandler(KeyHandler handler);
  void setCloseHandler(CloseHandler handler);

  // The current colour: the one given, the last palette item chosen or the
  // selector's colour after a change.
  void getColor(int* r, int* g, int* b, int* a) const;

  // CLOSE_OPTIONS: the close handler.
  void onEvent(const CLyEvent& event) override;

 protected:
  ~CLyColorSelector() override;
  Evas_Object* onCreateView(Evas_Object* parent, void* param) override;
  void onCreated() override;

 private:
  _CLyColorSelectorImpl* _pv;
};
