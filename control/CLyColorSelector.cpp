/*
 * Builds a palette-only elementary colour selector as a control, keeping the current colour and
 * all handlers in a private struct that the C callbacks receive as their data pointer. The
 * constructor only stores the starting colour. onCreateView makes the widget, selects the palette
 * item for that colour and hooks colour changes. onCreated then attaches the back and more key
 * callbacks, which the key setters re-sync whenever they change. Choosing a palette item copies
 * its colour into the widget and the stored components before the palette handler runs.
 */
#include "control/CLyColorSelector.h"

#include <Elementary.h>

#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "platform/core/CLyLog.h"
#include "platform/efl_extension.h"

namespace {
// Height cap for the selector's size hint; the width is passed as -1, which leaves it unbounded.
constexpr int kMaxHeight = 250;
}

// Owned by the control and deleted in its destructor; r, g, b and a are what getColor reports.
struct _CLyColorSelectorImpl {
  explicit _CLyColorSelectorImpl(CLyColorSelector* owner) : owner(owner) {}

  void selectPaletteItem(Evas_Object* selector);
  void key(bool back);
  void updateKeyCallbacks();

  static void __onChanged(void* data, Evas_Object* obj, void* event);
  static void __onItemSelected(void* data, Evas_Object* obj, void* event);
  static void __onBackKey(void* data, Evas_Object* obj, void* event);
  static void __onMoreKey(void* data, Evas_Object* obj, void* event);

  CLyColorSelector* owner;
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 255;
  CLyColorSelector::PaletteHandler paletteHandler;
  CLyColorSelector::KeyHandler moreKeyHandler;
  CLyColorSelector::KeyHandler backKeyHandler;
  CLyColorSelector::CloseHandler closeHandler;
  // These flags mirror whether each eext callback is currently on the widget, so
  // updateKeyCallbacks adds or removes each one once.
  bool backKeyRegistered = false;
  bool moreKeyRegistered = false;
};

// Scans every palette item, remembering the first exact RGBA match and always the last item. For
// example, a colour of (10, 20, 30, 255) with no matching item recolours the last item to that
// colour and selects it. An empty palette selects nothing.
void _CLyColorSelectorImpl::selectPaletteItem(Evas_Object* selector) {
  Elm_Object_Item* match = nullptr;
  Elm_Object_Item* last = nullptr;
  const Eina_List* l;
  void* data;
  EINA_LIST_FOREACH(elm_colorselector_palette_items_get(selector), l, data) {
    auto* item = static_cast<Elm_Object_Item*>(data);
    int ir = 0, ig = 0, ib = 0, ia = 0;
    elm_colorselector_palette_item_color_get(item, &ir, &ig, &ib, &ia);
    // The !match test keeps the first of duplicate colours, while last keeps moving to the end.
    if (!match && ir == r && ig == g && ib == b && ia == a) match = item;
    last = item;
  }
  // A colour outside the palette takes the last item's place.
  if (!match && last) {
    elm_object_item_signal_emit(last, LyTheme::Palette::kCustomShow, LyTheme::kSourceElm);
    elm_colorselector_palette_item_color_set(last, r, g, b, a);
    match = last;
  }
  // Selecting through the widget also sends "elm,state,selected" to the
  // item, and keeps the widget's own idea of the selected item right.
  if (match) elm_colorselector_palette_item_selected_set(match, EINA_TRUE);
  evas_object_smart_callback_add(selector, "color,item,selected", __onItemSelected, this);
}

// The destroy flag starts true and the handler may clear it to keep the control open. The weak
// pointer is taken before the call because the handler may destroy the control, and this struct
// with it. When it has expired, nothing here is touched again.
void _CLyColorSelectorImpl::key(bool back) {
  CLyColorSelector::KeyHandler handler = back ? backKeyHandler : moreKeyHandler;
  if (!handler) return;
  bool destroy = true;
  app_assist::WViewControllerWeakPtr alive = owner->getWeakPtr();
  handler(&destroy);
  if (alive.expired()) return;
  if (destroy) owner->destroy();
}

// Returns without change before the widget exists, which is why onCreated calls this again.
// Setting the same handler twice adds the callback only once, and clearing a handler removes its
// callback.
void _CLyColorSelectorImpl::updateKeyCallbacks() {
  Evas_Object* selector = owner->getEvasObj();
  if (!selector) return;
  if (backKeyHandler && !backKeyRegistered)
    eext_object_event_callback_add(selector, EEXT_CALLBACK_BACK, __onBackKey, this);
  else if (!backKeyHandler && backKeyRegistered)
    eext_object_event_callback_del(selector, EEXT_CALLBACK_BACK, __onBackKey);
  backKeyRegistered = static_cast<bool>(backKeyHandler);
  if (moreKeyHandler && !moreKeyRegistered)
    eext_object_event_callback_add(selector, EEXT_CALLBACK_MORE, __onMoreKey, this);
  else if (!moreKeyHandler && moreKeyRegistered)
    eext_object_event_callback_del(selector, EEXT_CALLBACK_MORE, __onMoreKey);
  moreKeyRegistered = static_cast<bool>(moreKeyHandler);
}

// Keeps the stored colour in step with the widget after a "changed" signal, so getColor returns
// the widget's colour.
void _CLyColorSelectorImpl::__onChanged(void* data, Evas_Object* obj, void*) {
  auto* self = static_cast<_CLyColorSelectorImpl*>(data);
  elm_colorselector_color_get(obj, &self->r, &self->g, &self->b, &self->a);
}

// A null item is ignored. The stored components are updated before the handler runs, so getColor
// inside the handler already returns the chosen colour.
void _CLyColorSelectorImpl::__onItemSelected(void* data, Evas_Object* obj, void* event) {
  auto* self = static_cast<_CLyColorSelectorImpl*>(data);
  auto* item = static_cast<Elm_Object_Item*>(event);
  if (!item) return;
  int r = 0, g = 0, b = 0, a = 0;
  elm_colorselector_palette_item_color_get(item, &r, &g, &b, &a);
  elm_colorselector_color_set(obj, r, g, b, a);
  self->r = r;
  self->g = g;
  self->b = b;
  self->a = a;
  // Copied: the handler may close the picker and destroy this control.
  CLyColorSelector::PaletteHandler handler = self->paletteHandler;
  if (handler) handler(r, g, b, a);
}

void _CLyColorSelectorImpl::__onBackKey(void* data, Evas_Object*, void*) {
  static_cast<_CLyColorSelectorImpl*>(data)->key(true);
}

void _CLyColorSelectorImpl::__onMoreKey(void* data, Evas_Object*, void*) {
  static_cast<_CLyColorSelectorImpl*>(data)->key(false);
}

// Only stores the colour; nothing touches elementary until the view is created.
CLyColorSelector::CLyColorSelector(int r, int g, int b, int a) : _pv(new _CLyColorSelectorImpl(this)) {
  _pv->r = r;
  _pv->g = g;
  _pv->b = b;
  _pv->a = a;
}

CLyColorSelector::~CLyColorSelector() {
  delete _pv;
}

// The handler is read at each selection, so it can be set before or after the view exists.
void CLyColorSelector::setPaletteHandler(PaletteHandler handler) {
  _pv->paletteHandler = std::move(handler);
}

void CLyColorSelector::setBackKeyHandler(KeyHandler handler) {
  _pv->backKeyHandler = std::move(handler);
  _pv->updateKeyCallbacks();
}

void CLyColorSelector::setMoreKeyHandler(KeyHandler handler) {
  _pv->moreKeyHandler = std::move(handler);
  _pv->updateKeyCallbacks();
}

void CLyColorSelector::setCloseHandler(CloseHandler handler) {
  _pv->closeHandler = std::move(handler);
}

// Any null out-pointer is skipped, so a caller can ask for single components.
void CLyColorSelector::getColor(int* r, int* g, int* b, int* a) const {
  if (r) *r = _pv->r;
  if (g) *g = _pv->g;
  if (b) *b = _pv->b;
  if (a) *a = _pv->a;
}

// Events other than CLOSE_OPTIONS, or any event when no close handler is set, are ignored. The
// handler is copied so it stays alive even if the call destroys this control.
void CLyColorSelector::onEvent(const CLyEvent& event) {
  if (event.type != CLyEvent::CLOSE_OPTIONS || !_pv->closeHandler) return;
  CloseHandler handler = _pv->closeHandler;
  handler(event);
}

// Returns null, with a log, when the widget cannot be made. Otherwise the mode, style and height
// cap are set, the palette item is selected, and then "changed" is hooked.
Evas_Object* CLyColorSelector::onCreateView(Evas_Object* parent, void*) {
  Evas_Object* selector = elm_colorselector_add(parent);
  if (!selector) {
    LYLOG_E("Cannot create colour selector");
    return nullptr;
  }
  evas_object_show(selector);
  // Only a palette choice reaches the collage: colour components would
  // move a colour that is never applied. Set before the style, so the
  // style's theme is applied without building them (half the opening time).
  elm_colorselector_mode_set(selector, ELM_COLORSELECTOR_PALETTE);
  elm_object_style_set(selector, LyTheme::Style::kColorPlane);
  evas_object_size_hint_max_set(selector, -1, kMaxHeight);
  _pv->selectPaletteItem(selector);
  evas_object_smart_callback_add(selector, "changed", _CLyColorSelectorImpl::__onChanged, _pv);
  return selector;
}

void CLyColorSelector::onCreated() {
  // The object exists only now: the key callbacks go on it.
  _pv->updateKeyCallbacks();
}
