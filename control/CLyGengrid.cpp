/*
 * Forms the public face of a grid control, forwarding nearly all work to a private _CLyGengridImpl
 * that it owns and deletes. Setters store handlers and flags in that struct; size, alignment and
 * key-handler setters also apply their change at once. prepare must succeed before onCreateView,
 * which only shows the gengrid prepare made. Items added by label and icon get an ItemData record
 * kept in itemData, while the raw-data overload passes the caller's pointer straight through.
 * Rotation and close-options events arrive through onEvent.
 */
#include "control/CLyGengrid.h"

#include <memory>
#include <new>

#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengridImpl.h"
#include "platform/core/CLyLog.h"

// Plain new throws on failure, unlike the nothrow allocation in appendItem, so _pv is never null
// here.
CLyGengrid::CLyGengrid() : _pv(new _CLyGengridImpl(this)) {}

CLyGengrid::~CLyGengrid() {
  delete _pv;
}

bool CLyGengrid::prepare(Evas_Object* win, Evas_Object* parent) {
  return _pv->prepare(win, parent);
}

void CLyGengrid::setItemStyle(const char* style) {
  _pv->setItemStyle(style);
}

void CLyGengrid::setItemSize(int portraitW, int portraitH, int landscapeW, int landscapeH) {
  _pv->portraitSize = {portraitW, portraitH};
  _pv->landscapeSize = {landscapeW, landscapeH};
  // Set after prepare (as screens may): applied now, not at the next rotation.
  _pv->relayout();
}

void CLyGengrid::setItemAlign(double portraitX, double portraitY, double landscapeX, double landscapeY) {
  _pv->portraitAlign = {portraitX, portraitY};
  _pv->landscapeAlign = {landscapeX, landscapeY};
  _pv->relayout();
}

void CLyGengrid::setBackKeyHandler(KeyHandler handler) {
  _pv->backKeyHandler = std::move(handler);
  _pv->updateKeyCallbacks();
}

void CLyGengrid::setMoreKeyHandler(KeyHandler handler) {
  _pv->moreKeyHandler = std::move(handler);
  _pv->updateKeyCallbacks();
}

void CLyGengrid::setCloseHandler(CloseHandler handler) {
  _pv->closeHandler = std::move(handler);
}

void CLyGengrid::setContentGetter(ContentGetter getter) {
  _pv->contentGetter = std::move(getter);
}

void CLyGengrid::setTextGetter(TextGetter getter) {
  _pv->textGetter = std::move(getter);
}

void CLyGengrid::setRotateHandler(RotateHandler handler) {
  _pv->rotateHandler = std::move(handler);
}

void CLyGengrid::setLanguageUpdate(bool update) {
  _pv->languageUpdate = update;
}

void CLyGengrid::setTextHidden(bool hidden) {
  _pv->textHidden = hidden;
}

void CLyGengrid::setTextHiding(bool hiding) {
  _pv->textHiding = hiding;
}

void CLyGengrid::setPressEffect(bool effect) {
  _pv->pressEffect = effect;
}

void CLyGengrid::setBringInOnRotate(bool bringIn) {
  _pv->bringInOnRotate = bringIn;
}

// Both strings are required: a null label or icon path returns null with a log. The record stays
// with the unique_ptr until append succeeds; if append fails, the record is freed on return.
Elm_Object_Item* CLyGengrid::appendItem(const char* label, const char* iconPath, ClickHandler handler,
                                        void* userData) {
  if (!iconPath) {
    LYLOG_E("Invalid param path");
    return nullptr;
  }
  if (!label) {
    LYLOG_E("Invalid param label");
    return nullptr;
  }
  std::unique_ptr<_CLyGengridImpl::ItemData> record(new (std::nothrow)
                                                        _CLyGengridImpl::ItemData{label, iconPath});
  if (!record) {
    LYLOG_E("Out of memory");
    return nullptr;
  }
  Elm_Object_Item* item = _pv->append(record.get(), std::move(handler), userData);
  // Records are kept only for items that exist, so itemData and the grid stay in step.
  if (item) _pv->itemData.push_back(std::move(record));
  return item;
}

// No ItemData record is made for data, so this overload adds nothing to itemData.
Elm_Object_Item* CLyGengrid::appendItem(void* data, ClickHandler handler, void* userData) {
  return _pv->append(data, std::move(handler), userData);
}

// The record is found from the item's data pointer. A null path is stored as an empty string, the
// item is updated, and then applyRealizedState is called on it.
void CLyGengrid::changeItemIcon(Elm_Object_Item* item, const char* path) {
  if (!item) {
    LYLOG_E("Invalid item");
    return;
  }
  _CLyGengridImpl::ItemData* record = _pv->findItemData(elm_object_item_data_get(item));
  if (!record) {
    LYLOG_W("Item without an icon record");
    return;
  }
  record->iconPath = path ? path : "";
  elm_gengrid_item_update(item);
  _pv->applyRealizedState(item);
}

// Acts on the impl's selected item and only warns when there is none.
void CLyGengrid::changeItemIcon(const char* path) {
  if (!_pv->selectedItem) {
    LYLOG_W("No selected item");
    return;
  }
  changeItemIcon(_pv->selectedItem, path);
}

void CLyGengrid::select(Elm_Object_Item* item, bool selected, bool withSound) {
  _pv->select(item, selected, withSound);
}

// The change is made with sound. Deselecting also forgets selectedItem, so getSelectedItem returns
// null afterwards.
void CLyGengrid::setSelectedItemState(bool selected) {
  Elm_Object_Item* item = _pv->selectedItem;
  if (!item) return;
  _pv->select(item, selected, true);
  if (!selected) _pv->selectedItem = nullptr;
}

Elm_Object_Item* CLyGengrid::getSelectedItem() const {
  return _pv->selectedItem;
}

// An out-of-range index gives null with a warning rather than an error.
Elm_Object_Item* CLyGengrid::getItem(int index) const {
  Elm_Object_Item* item = _pv->itemAt(index);
  if (!item) LYLOG_W("No item[%d]", index);
  return item;
}

Evas_Object* CLyGengrid::getGengrid() const {
  return _pv->getGengrid();
}

void CLyGengrid::setItemDisabled(int index, bool disabled) {
  Elm_Object_Item* item = _pv->itemAt(index);
  if (!item) {
    LYLOG_E("Invalid index[%d]", index);
    return;
  }
  _pv->setDisabled(item, disabled);
}

// Walks every item from first to last; nothing happens when the gengrid was never made.
void CLyGengrid::setAllItemsDisabled(bool disabled) {
  Evas_Object* gengrid = _pv->getGengrid();
  if (!gengrid) return;
  for (Elm_Object_Item* item = elm_gengrid_first_item_get(gengrid); item;
       item = elm_gengrid_item_next_get(item))
    _pv->setDisabled(item, disabled);
}

// The flag is stored as well as sent, so it covers items realised later, not just those realised
// now.
void CLyGengrid::hideItemText(bool hide) {
  _pv->textHidden = hide;
  _pv->emitToRealized(hide ? LyTheme::Item::kTextHide : LyTheme::Item::kTextDefault);
}

// Uses the immediate show and hide signals instead of the animated ones.
void CLyGengrid::hideItemTextWithoutEffect(bool hide) {
  _pv->textHidden = hide;
  _pv->emitToRealized(hide ? LyTheme::Item::kTextHideNow : LyTheme::Item::kTextShowNow);
}

// Bounce and scroll bars go together on both axes: show gives bounce with automatic bars, and hide
// gives no bounce and no bars.
void CLyGengrid::showScrollbar(bool show) {
  Evas_Object* gengrid = _pv->getGengrid();
  if (!gengrid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  elm_scroller_bounce_set(gengrid, show, show);
  const Elm_Scroller_Policy policy = show ? ELM_SCROLLER_POLICY_AUTO : ELM_SCROLLER_POLICY_OFF;
  elm_scroller_policy_set(gengrid, policy, policy);
}

void CLyGengrid::clearItem() {
  if (!_pv->getGengrid()) {
    LYLOG_E("Failed to get grid");
    return;
  }
  _pv->clear();
}

void CLyGengrid::onEvent(const CLyEvent& event) {
  switch (event.type) {
    case CLyEvent::WINDOW_ROTATED:
      // The event's data goes to the impl's rotate as it is.
      _pv->rotate(event.data);
      break;
    case CLyEvent::CLOSE_OPTIONS:
      if (_pv->closeHandler) {
        // Copied: closing usually destroys this control.
        CloseHandler handler = _pv->closeHandler;
        handler(event);
      }
      break;
    default:
      break;
  }
}

// The parent is ignored because the gengrid was already made under prepare's parent. Null means
// prepare was never called or failed.
Evas_Object* CLyGengrid::onCreateView(Evas_Object*, void*) {
  Evas_Object* gengrid = _pv->getGengrid();
  if (!gengrid) {
    LYLOG_E("Not initialized!");
    return nullptr;
  }
  evas_object_show(gengrid);
  return gengrid;
}

// Nothing to release here: the impl is freed in the destructor.
void CLyGengrid::onDestroy() {}
