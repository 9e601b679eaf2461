/*
 * Builds a bordered panel with room for two sliders and one colour swatch, sends each item's
 * changes to its own handler, and maps the back and more keys to handlers. Calls must come in
 * order: prepare creates the layout, appendItem adds up to two sliders, and the colour overload is
 * accepted only once exactly two exist. Each item stores its 1-based entry index as object data,
 * so changed() can find the matching handler from the Evas object alone. A deletion hook clears
 * the layout state when EFL deletes the layout first.
 */
#include "control/CLySliders.h"

#include <Elementary.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app-assist/WDeletionHook.h"
#include "common/CLyEflHelp.h"
#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "platform/core/CLyLog.h"
#include "platform/efl_extension.h"

namespace {
// Items keep their entry index plus one under this key, so an object without the key reads as -1
// and is ignored.
constexpr const char* kSliderIndexKey = "__@LySliderIndex";
constexpr const char* kTextDomain = "pictavo";
constexpr const char* kColorIcon = "images/pictavo_color_picker.png";
constexpr double kMinValue = 0.0;
constexpr double kMaxValue = 10.0;
// The layout has places for two sliders; the colour button comes third.
constexpr size_t kSliderPlaces = 2;
}  // namespace

// items and entries run in parallel: both appendItem overloads push one of each, so item i uses
// handler entries[i].
struct _CLySlidersImpl {
  struct Entry {
    CLySliders::ItemHandler handler;
    void* userData;
  };

  explicit _CLySlidersImpl(CLySliders* owner) : owner(owner) {}

  void changed(Evas_Object* item);
  void key(bool back);
  void updateKeyCallbacks();

  static void __onChanged(void* data, Evas_Object* obj, void* event);
  static void __onColorClick(void* data, Evas_Object* obj, const char* emission, const char* source);
  static void __onBackKey(void* data, Evas_Object* obj, void* event);
  static void __onMoreKey(void* data, Evas_Object* obj, void* event);
  static void __onLayoutDel(void* data, Evas_Object* obj);

  CLySliders* owner;
  Evas_Object* parent = nullptr;
  Evas_Object* window = nullptr;
  Evas_Object* layout = nullptr;
  // Stays -1 until some item has reported a change.
  int currentIndex = -1;
  CLySliders::KeyHandler moreKeyHandler;
  CLySliders::KeyHandler backKeyHandler;
  CLySliders::CloseHandler closeHandler;
  std::vector<Evas_Object*> items;
  std::vector<Entry> entries;
  bool backKeyRegistered = false;
  bool moreKeyRegistered = false;
};

void _CLySlidersImpl::changed(Evas_Object* item) {
  // The stored value is index plus one. For example, the first slider stores 1, which gives 0
  // here, and missing data gives 0 - 1 = -1.
  const int index =
      static_cast<int>(reinterpret_cast<intptr_t>(evas_object_data_get(item, kSliderIndexKey))) - 1;
  LYLOG_D("changed[%d]", index);
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  currentIndex = index;
  // Copied: the handler may close the panel and destroy this control.
  Entry entry = entries[index];
  if (entry.handler) entry.handler(item, entry.userData);
}

void _CLySlidersImpl::key(bool back) {
  CLySliders::KeyHandler handler = back ? backKeyHandler : moreKeyHandler;
  if (!handler) return;
  // The default is to close the panel. The handler can clear the flag to keep it open.
  bool destroy = true;
  // The handler may itself destroy the control. The weak pointer lets the code skip the owner
  // afterwards instead of touching freed memory.
  app_assist::WViewControllerWeakPtr alive = owner->getWeakPtr();
  handler(&destroy);
  if (alive.expired()) return;
  if (destroy) owner->destroy();
}

// Keeps each eext callback registered at most once and only while its handler is set. Before
// prepare there is no layout, so prepare calls this again to apply handlers that were set earlier.
void _CLySlidersImpl::updateKeyCallbacks() {
  if (!layout) return;
  if (backKeyHandler && !backKeyRegistered)
    eext_object_event_callback_add(layout, EEXT_CALLBACK_BACK, __onBackKey, this);
  else if (!backKeyHandler && backKeyRegistered)
    eext_object_event_callback_del(layout, EEXT_CALLBACK_BACK, __onBackKey);
  backKeyRegistered = static_cast<bool>(backKeyHandler);
  if (moreKeyHandler && !moreKeyRegistered)
    eext_object_event_callback_add(layout, EEXT_CALLBACK_MORE, __onMoreKey, this);
  else if (!moreKeyHandler && moreKeyRegistered)
    eext_object_event_callback_del(layout, EEXT_CALLBACK_MORE, __onMoreKey);
  moreKeyRegistered = static_cast<bool>(moreKeyHandler);
}

void _CLySlidersImpl::__onChanged(void* data, Evas_Object* obj, void*) {
  static_cast<_CLySlidersImpl*>(data)->changed(obj);
}

void _CLySlidersImpl::__onColorClick(void* data, Evas_Object*, const char*, const char*) {
  LYLOG_D("bg,click");
  auto* self = static_cast<_CLySlidersImpl*>(data);
  // The colour swatch is the third item. A click on it is reported as a change of that item, but
  // only after the swatch has been appended.
  if (self->items.size() > kSliderPlaces) self->changed(self->items[kSliderPlaces]);
}

void _CLySlidersImpl::__onBackKey(void* data, Evas_Object*, void*) {
  static_cast<_CLySlidersImpl*>(data)->key(true);
}

void _CLySlidersImpl::__onMoreKey(void* data, Evas_Object*, void*) {
  static_cast<_CLySlidersImpl*>(data)->key(false);
}

void _CLySlidersImpl::__onLayoutDel(void* data, Evas_Object*) {
  auto* self = static_cast<_CLySlidersImpl*>(data);
  // Clearing these lets a later prepare build a fresh layout and register the keys again, rather
  // than using deleted objects.
  self->layout = nullptr;
  self->items.clear();
  self->backKeyRegistered = false;
  self->moreKeyRegistered = false;
}

CLySliders::CLySliders() : _pv(new _CLySlidersImpl(this)) {}

CLySliders::~CLySliders() {
  // Destroyed before it was attached: the layout goes too, its callbacks lead here.
  if (_pv->layout) {
    // The hook is removed first so that deleting the layout does not call back into the
    // implementation about to be freed.
    app_assist::wevasobject_remove_deletion_hook(_pv->layout, _CLySlidersImpl::__onLayoutDel, _pv);
    evas_object_del(_pv->layout);
  }
  delete _pv;
}

bool CLySliders::prepare(Evas_Object* win, Evas_Object* parent) {
  if (!win) {
    LYLOG_E("Invalid win");
    return false;
  }
  if (!parent) {
    LYLOG_E("Invalid parent");
    return false;
  }
  // A second prepare keeps the existing layout and ignores the new window and parent.
  if (_pv->layout) {
    LYLOG_W("Already prepared");
    return true;
  }
  _pv->window = win;
  _pv->parent = parent;
  char* edj = CLyUtil::getEdjPath(LyTheme::File::kBorder);
  if (!edj) return false;
  _pv->layout = CLyEflHelp::createLayout(parent, edj, LyTheme::Group::kBorder, "Slider layout");
  free(edj);
  if (!_pv->layout) return false;
  app_assist::wevasobject_add_deletion_hook(_pv->layout, _CLySlidersImpl::__onLayoutDel, _pv, true);
  _pv->updateKeyCallbacks();
  return true;
}

Evas_Object* CLySliders::appendItem(const char* labelId, ItemHandler handler, void* userData) {
  if (!labelId) {
    LYLOG_E("Invalid label");
    return nullptr;
  }
  Evas_Object* layout = _pv->layout;
  if (!layout) {
    LYLOG_E("Not initialized!");
    return nullptr;
  }
  // A third slider is refused. The colour item goes through the other overload.
  if (_pv->entries.size() >= kSliderPlaces) {
    LYLOG_E("No place for slider %d", static_cast<int>(_pv->entries.size()) + 1);
    return nullptr;
  }
  Evas_Object* slider = elm_slider_add(layout);
  if (!slider) {
    LYLOG_E("Cannot create slider");
    return nullptr;
  }
  evas_object_size_hint_weight_set(slider, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(slider, EVAS_HINT_FILL, EVAS_HINT_FILL);
  elm_slider_min_max_set(slider, kMinValue, kMaxValue);
  elm_object_style_set(slider, LyTheme::Style::kSlider);
  evas_object_smart_callback_add(slider, "changed", _CLySlidersImpl::__onChanged, _pv);
  elm_slider_horizontal_set(slider, EINA_TRUE);
  evas_object_show(slider);
  const bool first = _pv->entries.empty();
  // The first slider fills the kSlider1/kSubtitle1 parts and the second fills the
  // kSlider2/kSubtitle2 parts.
  elm_object_part_content_set(layout, first ? LyTheme::Border::kSlider1 : LyTheme::Border::kSlider2, slider);
  elm_object_domain_translatable_part_text_set(
      layout, first ? LyTheme::Border::kSubtitle1 : LyTheme::Border::kSubtitle2, kTextDomain, labelId);
  _pv->items.push_back(slider);
  _pv->entries.push_back({std::move(handler), userData});
  // This runs after the push, so the new size equals this item's index plus one.
  evas_object_data_set(slider, kSliderIndexKey,
                       reinterpret_cast<void*>(static_cast<intptr_t>(_pv->entries.size())));
  return slider;
}

Evas_Object* CLySliders::appendItem(const char* labelId, const CLyRectangle& color, ItemHandler handler,
                                    void* userData) {
  // Accepted only when exactly two sliders exist. Otherwise it returns null without logging.
  if (_pv->entries.size() != kSliderPlaces) return nullptr;
  if (!labelId) {
    LYLOG_E("Invalid label");
    return nullptr;
  }
  Evas_Object* layout = _pv->layout;
  if (!layout) {
    LYLOG_E("Not initialized!");
    return nullptr;
  }
  char* path = CLyUtil::getImagePath(kColorIcon);
  if (!path) {
    LYLOG_E("Failed to get resource path");
    return nullptr;
  }
  elm_object_domain_translatable_part_text_set(layout, LyTheme::Border::kBgText, kTextDomain, labelId);
  Evas_Object* swatch = elm_image_add(layout);
  elm_image_preload_disabled_set(swatch, EINA_TRUE);
  if (!elm_image_file_set(swatch, path, nullptr)) LYLOG_E("Cannot load %s", path);
  free(path);
  evas_object_size_hint_aspect_set(swatch, EVAS_ASPECT_CONTROL_BOTH, 1, 1);
  elm_object_part_content_set(layout, LyTheme::Border::kColorIcon, swatch);
  evas_object_show(swatch);
  // Evas takes premultiplied colours.
  const int a = std::clamp(color.h, 0, 255);
  evas_object_color_set(swatch, std::clamp(color.x, 0, 255) * a / 255, std::clamp(color.y, 0, 255) * a / 255,
                        std::clamp(color.w, 0, 255) * a / 255, a);
  // A click on the swatch arrives as a layout signal, not as a smart callback like the sliders
  // use.
  elm_layout_signal_callback_add(layout, LyTheme::Border::kColorClick, LyTheme::kSourceCollage,
                                 _CLySlidersImpl::__onColorClick, _pv);
  _pv->items.push_back(swatch);
  _pv->entries.push_back({std::move(handler), userData});
  evas_object_data_set(swatch, kSliderIndexKey,
                       reinterpret_cast<void*>(static_cast<intptr_t>(_pv->entries.size())));
  return swatch;
}

int CLySliders::getCurrentIndex() const {
  return _pv->currentIndex;
}

void CLySliders::setBackKeyHandler(KeyHandler handler) {
  _pv->backKeyHandler = std::move(handler);
  _pv->updateKeyCallbacks();
}

void CLySliders::setMoreKeyHandler(KeyHandler handler) {
  _pv->moreKeyHandler = std::move(handler);
  _pv->updateKeyCallbacks();
}

void CLySliders::setCloseHandler(CloseHandler handler) {
  _pv->closeHandler = std::move(handler);
}

void CLySliders::onEvent(const CLyEvent& event) {
  if (event.type != CLyEvent::CLOSE_OPTIONS || !_pv->closeHandler) return;
  // The handler is copied and then called through the copy, the same way changed() copies its
  // entry.
  CloseHandler handler = _pv->closeHandler;
  handler(event);
}

// Returns the layout built by prepare, or null if prepare was never called or failed.
Evas_Object* CLySliders::onCreateView(Evas_Object*, void*) {
  if (!_pv->layout) {
    LYLOG_E("Not initialized!");
    return nullptr;
  }
  evas_object_show(_pv->layout);
  return _pv->layout;
}
