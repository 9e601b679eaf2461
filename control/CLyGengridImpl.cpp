/*
 * Connects a gengrid to per-item click handlers, theme state signals and a rotation-dependent
 * layout. prepare builds the gengrid and the shared item class, tags the gengrid with this record,
 * and registers the smart, resize and key callbacks. The static item-class and smart callbacks
 * find the record again through that tag, so they stop acting once the tag is removed. Clicks go
 * to the ClickEntry whose position matches the item's position, and remembered items (selected,
 * pressed, disabled) are applied again to views made after a realize, rotation or class update.
 * When the gengrid is deleted, the record forgets it and every item pointer it holds.
 */
#include "control/CLyGengridImpl.h"

#include <libintl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app-assist/WDeletionHook.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "platform/core/CLyLog.h"
#include "platform/efl_extension.h"

namespace {
constexpr const char* kTextDomain = "pictavo";
constexpr double kBringInDelay = 0.3;

bool isLandscape(int angle) {
  // Brings any angle into 0..359 before the test, e.g. -90 gives ((-90 % 360) + 360) % 360 = 270
  // (landscape) and 450 gives 90.
  const int normalized = ((angle % 360) + 360) % 360;
  return normalized != 0 && normalized != 180;
}

// The item class outlives this record while the gengrid deletes its items,
// and cached item views keep reading its style: style names are interned
// for the whole run (they are a handful).
const char* internStyle(const char* style) {
  // eina_stringshare_add takes a reference that is not released here, so the returned pointer
  // stays valid for the item class.
  return eina_stringshare_add(style ? style : LyTheme::Style::kLayout);
}
}  // namespace

_CLyGengridImpl::_CLyGengridImpl(CLyGengrid* owner) : owner(owner), itemStyle(internStyle(nullptr)) {}

_CLyGengridImpl::~_CLyGengridImpl() {
  // A control that ends before its gengrid (destroyed before it was
  // attached) takes the gengrid along: its callbacks lead here.
  if (Evas_Object* gengrid = getGengrid()) {
    // The hook is removed before the gengrid is deleted so that __onGengridDel does not run on a
    // record that is being destroyed, and the tag is removed so that item callbacks fired during
    // the deletion find no record.
    app_assist::wevasobject_remove_deletion_hook(gengrid, __onGengridDel, this);
    evas_object_data_del(gengrid, LY_GENGRID_INSTANCE_KEY);
    _forgetGengrid();
    evas_object_del(gengrid);
  }
  // Items still holding the class keep it until they go.
  if (itemClass) elm_gengrid_item_class_free(itemClass);
}

void _CLyGengridImpl::onChangeLanguage() {
  LYLOG_D("Language changed (update %d)", languageUpdate);
  // With updates off, the labels keep their current language until the items are made again.
  if (languageUpdate) CLyBaseGengrid::onChangeLanguage();
}

bool _CLyGengridImpl::ensureItemClass() {
  if (itemClass) return true;
  itemClass = elm_gengrid_item_class_new();
  if (!itemClass) {
    LYLOG_E("the toolbar item class was not created");
    return false;
  }
  // state_get and del stay null: the gengrid never frees item data, and any records behind the
  // items are owned by itemData.
  itemClass->item_style = itemStyle;
  itemClass->func.text_get = __getText;
  itemClass->func.content_get = __getContent;
  itemClass->func.state_get = nullptr;
  itemClass->func.del = nullptr;
  return true;
}

void _CLyGengridImpl::setItemStyle(const char* style) {
  if (!ensureItemClass()) return;
  // Each style gets its own interned pointer, and the class holds it only by address.
  itemStyle = internStyle(style);
  // Items keep pointing at this class: those realised later take the new style.
  itemClass->item_style = itemStyle;
}

bool _CLyGengridImpl::prepare(Evas_Object* win, Evas_Object* parent) {
  if (getGengrid()) {
    LYLOG_W("Already prepared");
    return true;
  }
  // On success the gengrid is the one create() made, which is why getGengrid() is read again on
  // the next line.
  if (!create(win, parent)) return false;
  Evas_Object* gengrid = getGengrid();
  if (!ensureItemClass()) {
    // The record forgets the gengrid before deleting it, so it never keeps a deleted object and a
    // later prepare can try again.
    _forgetGengrid();
    evas_object_del(gengrid);
    return false;
  }
  app_assist::wevasobject_add_deletion_hook(gengrid, __onGengridDel, this, true);
  evas_object_data_set(gengrid, LY_GENGRID_INSTANCE_KEY, this);
  // Always registered; the press effect flag is read when they fire, so the
  // setter works before and after prepare.
  evas_object_smart_callback_add(gengrid, "unselected", __onUnselected, nullptr);
  evas_object_smart_callback_add(gengrid, "pressed", __onPressed, nullptr);
  evas_object_smart_callback_add(gengrid, "released", __onReleased, nullptr);
  evas_object_smart_callback_add(gengrid, "realized", __onRealized, nullptr);
  evas_object_event_callback_add(gengrid, EVAS_CALLBACK_RESIZE, __onResize, this);
  updateKeyCallbacks();
  // The first layout uses the window's rotation and calls the rotate handler, so a handler set
  // before prepare can choose the item style before any item exists.
  layout(elm_win_rotation_get(win), true);
  return true;
}

void _CLyGengridImpl::updateKeyCallbacks() {
  Evas_Object* gengrid = getGengrid();
  if (!gengrid) return;
  if (backKeyHandler && !backKeyRegistered) {
    eext_object_event_callback_add(gengrid, EEXT_CALLBACK_BACK, __onBackKey, this);
  } else if (!backKeyHandler && backKeyRegistered) {
    eext_object_event_callback_del(gengrid, EEXT_CALLBACK_BACK, __onBackKey);
  }
  // The flags follow the handlers even when nothing changed, so setting a handler twice registers
  // it once.
  backKeyRegistered = static_cast<bool>(backKeyHandler);
  if (moreKeyHandler && !moreKeyRegistered) {
    eext_object_event_callback_add(gengrid, EEXT_CALLBACK_MORE, __onMoreKey, this);
  } else if (!moreKeyHandler && moreKeyRegistered) {
    eext_object_event_callback_del(gengrid, EEXT_CALLBACK_MORE, __onMoreKey);
  }
  moreKeyRegistered = static_cast<bool>(moreKeyHandler);
}

Elm_Object_Item* _CLyGengridImpl::append(void* data, CLyGengrid::ClickHandler handler, void* userData) {
  Evas_Object* gengrid = getGengrid();
  if (!gengrid || !itemClass) {
    LYLOG_E("Not initialized!");
    return nullptr;
  }
  // Every item shares one class and one click function; the handler is found later by the item's
  // position, not through per-item data.
  Elm_Object_Item* item = elm_gengrid_item_append(gengrid, itemClass, data, __onClicked, nullptr);
  if (!item) {
    LYLOG_E("Cannot append item");
    return nullptr;
  }
  // The entry is added only after the item exists, so entry n belongs to the n-th appended item.
  clickEntries.push_back({std::move(handler), userData});
  // The item count changed, which can move items between fitting and overflowing the gengrid.
  applyAlign();
  return item;
}

_CLyGengridImpl::ItemData* _CLyGengridImpl::findItemData(const void* data) const {
  // Items of screens with their own getters carry the screen's data: only
  // the records made here are read as records.
  for (const auto& record : itemData)
    if (record.get() == data) return record.get();
  return nullptr;
}

Elm_Object_Item* _CLyGengridImpl::itemAt(int index) const {
  if (!getGengrid() || index < 0) return nullptr;
  Elm_Object_Item* item = elm_gengrid_first_item_get(getGengrid());
  // Walks the items in order, so the cost grows with the index; an index past the end gives null.
  for (int i = 0; item && i < index; ++i) item = elm_gengrid_item_next_get(item);
  return item;
}

bool _CLyGengridImpl::layout(int rotation, bool callHandler) {
  Evas_Object* gengrid = getGengrid();
  angle = rotation;
  const bool landscape = isLandscape(rotation);
  bool result = false;
  if (callHandler && rotateHandler) {
    // A copy, so the handler can replace rotateHandler while it runs.
    CLyGengrid::RotateHandler handler = rotateHandler;
    result = handler(landscape);
  }
  if (!gengrid) return result;
  const Size& size = landscape ? landscapeSize : portraitSize;
  LYLOG_D("%s", landscape ? "landscape" : "portrait");
  // Without a size of its own the gengrid keeps its theme's default.
  if (size.w > 0 && size.h > 0) elm_gengrid_item_size_set(gengrid, size.w, size.h);
  // Portrait lays the items in a horizontally scrolling row, while landscape scrolls vertically.
  elm_gengrid_horizontal_set(gengrid, landscape ? EINA_FALSE : EINA_TRUE);
  // Set before applyAlign, which reads it to choose between the two alignments and the scroll
  // axis.
  landscapeLayout = landscape;
  applyAlign();
  return result;
}

void _CLyGengridImpl::applyAlign() {
  Evas_Object* gengrid = getGengrid();
  if (!gengrid) return;
  const Align& align = landscapeLayout ? landscapeAlign : portraitAlign;
  double x = align.x, y = align.y;
  // Gengrid aligns its items even when they overflow, which pushes the first
  // ones out of reach of scrolling: items that do not fit start at the edge.
  Evas_Coord w = 0, h = 0, itemW = 0, itemH = 0;
  evas_object_geometry_get(gengrid, nullptr, nullptr, &w, &h);
  elm_gengrid_item_size_get(gengrid, &itemW, &itemH);
  const int count = static_cast<int>(elm_gengrid_items_count(gengrid));
  if (count > 0 && itemW > 0 && itemH > 0 && w > 0 && h > 0) {
    if (landscapeLayout) {
      // Example in landscape: w 720 and itemW 200 give 3 per row, so 7 items need (7 + 2) / 3 = 3
      // rows; with itemH 150 that is 450, and if h is 400 the items do not fit and y becomes 0.
      const int perRow = std::max(1, w / itemW);
      if ((count + perRow - 1) / perRow * itemH > h) y = 0.0;
    } else {
      // The same test in portrait runs along the horizontal scroll: items per column times columns
      // against the width.
      const int perColumn = std::max(1, h / itemH);
      if ((count + perColumn - 1) / perColumn * itemW > w) x = 0.0;
    }
  }
  elm_gengrid_align_set(gengrid, x, y);
}

void _CLyGengridImpl::rotate(int rotation) {
  Evas_Object* gengrid = getGengrid();
  if (!gengrid) return;
  if (pressedItem) {
    // Any pressed look is cleared before the layout changes, because this record also forgets the
    // press.
    emit(pressedItem, LyTheme::Item::kReleased);
    pressedItem = nullptr;
  }
  if (layout(rotation, true)) {
    // The items are disabled again before their views are remade, so that applyRealizedState below
    // emits the disabled signal for them.
    for (Elm_Object_Item* item : disabledItems) elm_object_item_disabled_set(item, EINA_TRUE);
    Eina_List* realized = elm_gengrid_realized_items_get(gengrid);
    void* data;
    EINA_LIST_FREE(realized, data) {
      auto* item = static_cast<Elm_Object_Item*>(data);
      // The update remakes the view without a "realized" signal, so the state is applied by hand
      // right after.
      elm_gengrid_item_item_class_update(item, itemClass);
      applyRealizedState(item);
    }
  }
  if (!bringInOnRotate) return;
  // Rotations in quick succession bring the item in once.
  app_assist::WTimer::cancel(bringInTimer);
  bringInTimer = app_assist::WTimer::addTimer(
      kBringInDelay,
      [this](void*) {
        _bringIn();
        return false;
      },
      nullptr, gengrid);
}

void _CLyGengridImpl::_bringIn() {
  LYLOG_D("Bring in selected item");
  Evas_Object* gengrid = getGengrid();
  if (!gengrid) return;
  Elm_Object_Item* item = elm_gengrid_selected_item_get(gengrid);
  // With nothing selected, the grid goes back to its first item.
  if (!item) item = elm_gengrid_first_item_get(gengrid);
  if (item) elm_gengrid_item_bring_in(item, ELM_GENGRID_ITEM_SCROLLTO_IN);
}

void _CLyGengridImpl::emit(Elm_Object_Item* item, const char* signal) {
  elm_object_item_signal_emit(item, signal, LyTheme::kSourceElm);
}

void _CLyGengridImpl::select(Elm_Object_Item* item, bool selected, bool withSound) {
  if (!item) {
    LYLOG_E("Invalid item");
    return;
  }
  // Changing the selection from code calls the item's function (__onClicked), which returns early
  // while this flag is set.
  selectingFromCode = true;
  elm_gengrid_item_selected_set(item, selected ? EINA_TRUE : EINA_FALSE);
  selectingFromCode = false;
  // A disabled item shows the disabled look even when it is selected, and the sound plays only for
  // a selection of an enabled item.
  if (elm_object_item_disabled_get(item)) {
    emit(item, LyTheme::Item::kDisabled);
  } else if (!selected) {
    emit(item, LyTheme::Item::kUnselect);
  } else if (withSound) {
    emit(item, LyTheme::Item::kSelect);
    CLyUtil::playTouchSound();
  } else {
    emit(item, LyTheme::Item::kSelectNoSound);
  }
}

void _CLyGengridImpl::applyState(Elm_Object_Item* item) {
  if (elm_object_item_disabled_get(item))
    emit(item, LyTheme::Item::kDisabled);
  else if (elm_gengrid_item_selected_get(item))
    emit(item, LyTheme::Item::kSelectNoSound);
  else
    emit(item, LyTheme::Item::kUnselect);
}

void _CLyGengridImpl::applyRealizedState(Elm_Object_Item* item) {
  // Label signals are sent only with text hiding on; otherwise the theme's default label state
  // stays.
  if (textHiding) emit(item, textHidden ? LyTheme::Item::kTextHide : LyTheme::Item::kTextDefault);
  applyState(item);
}

void _CLyGengridImpl::setDisabled(Elm_Object_Item* item, bool disabled) {
  elm_object_item_disabled_set(item, disabled ? EINA_TRUE : EINA_FALSE);
  // The list holds each item at most once, and rotate disables its items again.
  auto it = std::find(disabledItems.begin(), disabledItems.end(), item);
  // An item enabled again leaves the list, so a rotation does not disable it anew.
  if (disabled && it == disabledItems.end())
    disabledItems.push_back(item);
  else if (!disabled && it != disabledItems.end())
    disabledItems.erase(it);
}

void _CLyGengridImpl::emitToRealized(const char* signal) {
  if (!getGengrid()) return;
  Eina_List* realized = elm_gengrid_realized_items_get(getGengrid());
  void* data;
  // Only realised items have views to receive the signal; items realised later get their state
  // through __onRealized.
  EINA_LIST_FREE(realized, data) emit(static_cast<Elm_Object_Item*>(data), signal);
}

void _CLyGengridImpl::clear() {
  // Ends with applyAlign because no items remain, so the configured alignment applies again.
  elm_gengrid_clear(getGengrid());
  clickEntries.clear();
  itemData.clear();
  selectedItem = nullptr;
  pressedItem = nullptr;
  disabledItems.clear();
  applyAlign();
}

void _CLyGengridImpl::_onKey(bool back) {
  // Copied: the handler may destroy the control, and this record with it.
  CLyGengrid::KeyHandler handler = back ? backKeyHandler : moreKeyHandler;
  if (!handler) return;
  // Destroying is the default, so a handler that does nothing closes the grid.
  bool destroy = true;
  // The weak pointer shows whether the handler destroyed the control, and in that case neither the
  // owner nor this record may be used.
  app_assist::WViewControllerWeakPtr alive = owner->getWeakPtr();
  handler(&destroy);
  if (alive.expired()) return;
  if (destroy) owner->destroy();
}

_CLyGengridImpl* _CLyGengridImpl::__fromGengrid(Evas_Object* obj) {
  return obj ? static_cast<_CLyGengridImpl*>(evas_object_data_get(obj, LY_GENGRID_INSTANCE_KEY)) : nullptr;
}

char* _CLyGengridImpl::__getText(void* data, Evas_Object* obj, const char* part) {
  _CLyGengridImpl* self = __fromGengrid(obj);
  if (!self) return nullptr;
  // A screen's getter answers for every part and every item, including items appended with a
  // label.
  if (self->textGetter) return self->textGetter(data, obj, part);
  if (!part || strcmp(part, LyTheme::Item::kText) != 0) return nullptr;
  const ItemData* record = self->findItemData(data);
  if (!record) {
    LYLOG_E("Invalid param data");
    return nullptr;
  }
  // Option grids of thumbnails have no labels: not a failure.
  if (record->label.empty()) return nullptr;
  // The gengrid frees the returned string, so the translation is duplicated; dgettext gives the id
  // itself when there is no translation.
  return strdup(dgettext(kTextDomain, record->label.c_str()));
}

Evas_Object* _CLyGengridImpl::__getContent(void* data, Evas_Object* obj, const char* part) {
  _CLyGengridImpl* self = __fromGengrid(obj);
  // Unlike the text getter, a null part returns before the screen's getter is asked.
  if (!self || !part) return nullptr;
  if (self->contentGetter) return self->contentGetter(data, obj, part);
  if (strcmp(part, LyTheme::Item::kIcon) == 0) {
    const ItemData* record = self->findItemData(data);
    if (!record) {
      LYLOG_E("Invalid param data");
      return nullptr;
    }
    if (record->iconPath.empty()) {
      LYLOG_E("path is null..!!");
      return nullptr;
    }
    // Icon paths name resources ("images/..."); absolute paths are used as given.
    char* path = record->iconPath[0] == '/' ? strdup(record->iconPath.c_str())
                                            : CLyUtil::getImagePath(record->iconPath.c_str());
    if (!path) return nullptr;
    Evas_Object* image = elm_image_add(obj);
    // Loaded at once: the item is complete in the frame that shows it.
    elm_image_preload_disabled_set(image, EINA_TRUE);
    // A failed load still returns the empty image, so the item keeps its icon slot.
    if (!elm_image_file_set(image, path, nullptr)) LYLOG_E("Cannot load icon %s", path);
    free(path);
    return image;
  }
  if (strcmp(part, LyTheme::Item::kVgShape) == 0) {
    Evas_Object* button = elm_button_add(obj);
    elm_object_style_set(button, LyTheme::Style::kFloatingButton);
    evas_object_show(button);
    return button;
  }
  return nullptr;
}

void _CLyGengridImpl::__onClicked(void*, Evas_Object* obj, void* event) {
  _CLyGengridImpl* self = __fromGengrid(obj);
  if (!self || self->selectingFromCode) return;
  auto* clicked = static_cast<Elm_Object_Item*>(event);
  if (!clicked) clicked = elm_gengrid_selected_item_get(obj);
  if (!clicked) return;
  // Gengrid indexes count from 1, so the first item maps to clickEntries[0].
  const int index = elm_gengrid_item_index_get(clicked) - 1;
  LYLOG_D("item[%d] is clicked", index);
  Elm_Object_Item* previous = self->selectedItem;
  // The remembered item changes before the range check, so a click on an item without an entry
  // still becomes the previous item of the next click.
  self->selectedItem = clicked;
  // Items with no matching entry take no handler.
  if (index < 0 || index >= static_cast<int>(self->clickEntries.size())) return;
  // Copied: the handler may clear the items or destroy the control.
  ClickEntry entry = self->clickEntries[index];
  if (entry.handler) entry.handler(clicked, previous, entry.userData);
}

void _CLyGengridImpl::__onUnselected(void*, Evas_Object*, void* event) {
  auto* item = static_cast<Elm_Object_Item*>(event);
  if (!item) return;
  // Needs no record: the disabled look takes precedence over the unselected look.
  emit(item, elm_object_item_disabled_get(item) ? LyTheme::Item::kDisabled : LyTheme::Item::kUnselect);
}

void _CLyGengridImpl::__onPressed(void*, Evas_Object* obj, void* event) {
  _CLyGengridImpl* self = __fromGengrid(obj);
  auto* item = static_cast<Elm_Object_Item*>(event);
  if (!self || !self->pressEffect || !item) return;
  if (elm_object_item_disabled_get(item)) {
    LYLOG_D("selected");
    return;
  }
  emit(item, LyTheme::Item::kPressed);
  // Remembered so that a rotation can send the release that the finger may not deliver.
  self->pressedItem = item;
}

void _CLyGengridImpl::__onReleased(void*, Evas_Object* obj, void* event) {
  _CLyGengridImpl* self = __fromGengrid(obj);
  auto* item = static_cast<Elm_Object_Item*>(event);
  if (!self || !self->pressEffect || !item) return;
  if (elm_object_item_disabled_get(item)) return;
  emit(item, LyTheme::Item::kReleased);
  // Only the remembered item is forgotten; a release of another item leaves it set.
  if (self->pressedItem == item) self->pressedItem = nullptr;
}

void _CLyGengridImpl::__onRealized(void*, Evas_Object* obj, void* event) {
  _CLyGengridImpl* self = __fromGengrid(obj);
  auto* item = static_cast<Elm_Object_Item*>(event);
  if (self && item) self->applyRealizedState(item);
}

void _CLyGengridImpl::__onResize(void* data, Evas*, Evas_Object*, void*) {
  // A size change can decide whether the items still fit, which is what applyAlign tests.
  static_cast<_CLyGengridImpl*>(data)->applyAlign();
}

void _CLyGengridImpl::__onBackKey(void* data, Evas_Object*, void*) {
  static_cast<_CLyGengridImpl*>(data)->_onKey(true);
}

void _CLyGengridImpl::__onMoreKey(void* data, Evas_Object*, void*) {
  static_cast<_CLyGengridImpl*>(data)->_onKey(false);
}

void _CLyGengridImpl::__onGengridDel(void* data, Evas_Object*) {
  auto* self = static_cast<_CLyGengridImpl*>(data);
  evas_object_data_del(self->getGengrid(), LY_GENGRID_INSTANCE_KEY);
  self->_forgetGengrid();
  // The items went with the gengrid, so no pointer to them may survive.
  self->selectedItem = nullptr;
  self->pressedItem = nullptr;
  self->disabledItems.clear();
  // The key callbacks went with the gengrid, so a later prepare must register them again.
  self->backKeyRegistered = false;
  self->moreKeyRegistered = false;
}
