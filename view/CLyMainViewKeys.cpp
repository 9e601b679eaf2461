// The collage without a pointer: keys that move the focus between cells,
// swap, zoom and pan photos, open a cell's actions, save, undo and redo;
// the cell actions as a menu; swapping two photos by choosing the other
// cell; and the accessible names of the title buttons and toolbar items.
// Escape and Menu stay the back and more keys of the whole window.

#define EFL_BETA_API_SUPPORT 1  // the accessible name setters
#include <Elementary.h>
#include <libintl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "app-assist/WMenuPopupController.h"
#include "app-assist/WNaviframeController.h"
#include "app-assist/WWindowController.h"
#include "common/CLyAppData.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengrid.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyCellNavigation.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"
#include "view/CLyMainView.h"
#include "view/CLyMainViewImpl.h"

using namespace LyTheme;
using CLyCellNavigation::Direction;

namespace {

constexpr const char* kTextDomain = "pictavo";
// A key press zooms by this share of the crop; pans by this share of the cell.
constexpr float kKeyZoomStep = 0.1f;
constexpr int kKeyPanDivisor = 10;

// Keys the screen takes; each is grabbed without and with modifiers.
const char* const kKeys[] = {
    "Tab",   "ISO_Left_Tab", "Left",        "Right", "Up", "Down", "Return", "KP_Enter", "plus", "minus",
    "equal", "KP_Add",       "KP_Subtract", "z",     "Z",  "y",    "Y",      "s",        "S"};

Evas_Object* windowObject() {
  app_assist::WWindowController* window = CLyAppData::getInstance()->getWindowController();
  return window ? window->getEvasObj() : nullptr;
}

bool is(const char* key, const char* name) {
  return strcmp(key, name) == 0;
}

bool arrow(const char* key, Direction& direction) {
  if (is(key, "Left"))
    direction = CLyCellNavigation::LEFT;
  else if (is(key, "Right"))
    direction = CLyCellNavigation::RIGHT;
  else if (is(key, "Up"))
    direction = CLyCellNavigation::UP;
  else if (is(key, "Down"))
    direction = CLyCellNavigation::DOWN;
  else
    return false;
  return true;
}

void setAccessName(Eo* obj, const char* textId) {
  if (obj) efl_access_object_i18n_name_set(obj, dgettext(kTextDomain, textId));
}

}  // namespace

// ---------------------------------------------------------------- keys

void CLyMainView::_createKeyCatcher() {
  if (!_pv->baseLayout) return;
  Evas* evas = evas_object_evas_get(_pv->baseLayout);
  Evas_Object* catcher = evas_object_rectangle_add(evas);
  if (!catcher) {
    LYLOG_E("Failed to create key catcher");
    return;
  }
  evas_object_name_set(catcher, "Main view key catcher");
  evas_object_pass_events_set(catcher, EINA_TRUE);
  // A member of the layout: it goes with the screen.
  evas_object_smart_member_add(catcher, _pv->baseLayout);
  const Evas_Modifier_Mask any = evas_key_modifier_mask_get(evas, "Control") |
                                 evas_key_modifier_mask_get(evas, "Shift") |
                                 evas_key_modifier_mask_get(evas, "Alt");
  for (const char* key : kKeys) {
    // Not exclusive: a key the screen does not use goes on to the widget
    // that has the focus (a handled one is marked on hold).
    if (!evas_object_key_grab(catcher, key, 0, 0, EINA_FALSE) ||
        !evas_object_key_grab(catcher, key, any, 0, EINA_FALSE))
      LYLOG_W("Cannot grab %s", key);
  }
  evas_object_event_callback_add(catcher, EVAS_CALLBACK_KEY_DOWN, __onKeyDown, this);
  _pv->keyCatcher = catcher;
}

void CLyMainView::__onKeyDown(void* data, Evas*, Evas_Object*, void* info) {
  auto* ev = static_cast<Evas_Event_Key_Down*>(info);
  if (!ev || !ev->keyname || (ev->event_flags & EVAS_EVENT_FLAG_ON_HOLD)) return;
  const bool ctrl = evas_key_modifier_is_set(ev->modifiers, "Control");
  const bool shift = evas_key_modifier_is_set(ev->modifiers, "Shift");
  const bool alt = evas_key_modifier_is_set(ev->modifiers, "Alt");
  if (static_cast<CLyMainView*>(data)->_onKey(ev->keyname, ctrl, shift, alt))
    ev->event_flags = static_cast<Evas_Event_Flags>(ev->event_flags | EVAS_EVENT_FLAG_ON_HOLD);
}

// The screen answers keys only while nothing lies over it (a menu, a
// popup, the effect editor) and no photo is being decoded into it.
bool CLyMainView::_keysActive() const {
  return getMultiGrid() && !_pv->moreMenuShown && !hasPopup() &&
         !_pv->controls.find(Base::kEditView).lock() && !_pv->decoding;
}

bool CLyMainView::_onKey(const char* key, bool ctrl, bool shift, bool alt) {
  if (_pv->moreMenuShown && !ctrl && !alt) return _onMenuKey(key, shift);
  if (!_keysActive()) return false;
  LYLOG_D("Key %s%s%s%s", ctrl ? "Ctrl+" : "", shift ? "Shift+" : "", alt ? "Alt+" : "", key);
  CLyMultiGrid* grid = getMultiGrid();
  const int current = grid->getCurrentIndex();
  Direction direction = CLyCellNavigation::LEFT;
  // An open panel has the keys (its options, sliders and colours); only the
  // commands with Ctrl stay the screen's.
  if (_isPanelOpen() && !ctrl) return _onPanelKey(key, shift);
  if (ctrl && !alt) {
    if (is(key, "z") || is(key, "Z")) return shift ? _redo() : _undo();
    if (is(key, "y") || is(key, "Y")) return _redo();
    if (is(key, "s") || is(key, "S")) {
      if (!_pv->saveButton || elm_object_disabled_get(_pv->saveButton)) return true;
      _saveFile();
      return true;
    }
    if (arrow(key, direction)) {
      const int other = CLyCellNavigation::neighbour(_cellFractions(), current, direction);
      if (other >= 0 && grid->swapCells(current, other)) _commitEdit();
      return true;
    }
    return false;
  }
  if (alt) {
    if (!arrow(key, direction)) return false;
    if (current < 0) return true;
    const CLyFloatRectangle cell = _pv->drawRectList->get(current);
    const int sx = std::max(1, (int)cell.x2 / kKeyPanDivisor),
              sy = std::max(1, (int)cell.y2 / kKeyPanDivisor);
    // The photo moves the way the arrow points, as under a finger.
    const int dx = direction == CLyCellNavigation::LEFT    ? -sx
                   : direction == CLyCellNavigation::RIGHT ? sx
                                                           : 0;
    const int dy = direction == CLyCellNavigation::UP ? -sy : direction == CLyCellNavigation::DOWN ? sy : 0;
    if (grid->panCell(current, dx, dy)) _commitEdit();
    return true;
  }
  if (is(key, "Tab") || is(key, "ISO_Left_Tab")) {
    const bool forward = !shift && !is(key, "ISO_Left_Tab");
    _focusCell(CLyCellNavigation::step(_cellFractions(), current, forward), forward);
    return true;
  }
  if (arrow(key, direction)) {
    if (current < 0)
      _focusCell(CLyCellNavigation::step(_cellFractions(), -1, true), true);
    else
      _focusCell(CLyCellNavigation::neighbour(_cellFractions(), current, direction), true);
    return true;
  }
  if (is(key, "Return") || is(key, "KP_Enter")) {
    if (_pv->swapSource >= 0 && current >= 0 && current != _pv->swapSource) {
      _finishSwapPick(current);
      return true;
    }
    if (current >= 0)
      _showCellActionsMenu();
    else
      _showCollageMenu();
    return true;
  }
  if (is(key, "plus") || is(key, "equal") || is(key, "KP_Add") || is(key, "minus") ||
      is(key, "KP_Subtract")) {
    const bool in = !(is(key, "minus") || is(key, "KP_Subtract"));
    if (current >= 0 && grid->zoomCell(current, in ? kKeyZoomStep : -kKeyZoomStep)) _commitEdit();
    return true;
  }
  return false;
}

std::vector<CLyFloatRectangle> CLyMainView::_cellFractions() const {
  std::vector<CLyFloatRectangle> cells;
  for (int i = 0; i < _pv->drawRectList->getCount(); ++i) {
    const CLyFloatRectangle* cell = _pv->drawRectList->getItem(i);
    cells.push_back(cell ? *cell : CLyFloatRectangle());
  }
  return cells;
}

// Focuses `index`, or the next cell that holds a photo in reading order
// (an empty cell has no actions).
void CLyMainView::_focusCell(int index, bool forward) {
  CLyMultiGrid* grid = getMultiGrid();
  const std::vector<CLyFloatRectangle> cells = _cellFractions();
  for (size_t tries = 0; index >= 0 && tries < cells.size(); ++tries) {
    if (grid->selectCell(index)) return;
    index = CLyCellNavigation::step(cells, index, forward);
  }
}

// ---------------------------------------------------------------- menus

// A menu of this screen with these entries (string ids, in order), shown as
// its popup; false (logged) when it could not be made.
bool CLyMainView::_showMenu(const std::vector<_MenuEntry>& entries, bool byKeys) {
  auto* menu = new (std::nothrow) app_assist::WMenuPopupController();
  app_assist::WNaviframeController* naviframe = getNaviframeController();
  if (!menu || !menu->createMenu(windowObject(), naviframe ? naviframe->getEvasObj() : _pv->baseLayout)) {
    LYLOG_E("Failed to create menu");
    if (menu) menu->destroy();
    return false;
  }
  for (const _MenuEntry& entry : entries) {
    Elm_Object_Item* item = menu->appendItem(dgettext(kTextDomain, entry.textId), entry.action);
    if (item) elm_object_item_domain_translatable_text_set(item, kTextDomain, entry.textId);
  }
  if (!menu->showMenu()) {
    LYLOG_E("Failed to create menu");
    menu->destroy();
    return false;
  }
  _trackMenu(menu, byKeys);
  return true;
}

void CLyMainView::_showCellActionsMenu() {
  CLyMultiGrid* grid = getMultiGrid();
  const int index = grid ? grid->getCurrentIndex() : -1;
  if (index < 0) return;
  // The toolbar's actions for the cell, run as its buttons run them.
  std::vector<_MenuEntry> entries = {{"IDS_IMGE_BODY_ROTATE", [this]() { _rotateGrid(); }},
                                     {"IDS_KARVO_BUTTON_REPLACE_ABB",
                                      [this]() {
                                        app_assist::WTimer::addJob([this](void*) { _launchReplacePicker(); },
                                                                   nullptr, _pv->baseLayout);
                                      }},
                                     {"IDS_IMGE_TAB4_EFFECT", [this]() {
                                        _pv->effectIdler = app_assist::WTimer::addIdler(
                                            [this](void*) {
                                              _createEditEffectView();
                                              return false;
                                            },
                                            nullptr, _pv->baseLayout);
                                      }}};
  if (_pv->imagePaths.size() >= 2)
    entries.push_back({"IDS_PICTAVO_OPT_SWAP", [this, index]() { _startSwapPick(index); }});
  entries.push_back({"IDS_GALLERY_OPT_REMOVE", [this]() {
                       app_assist::WTimer::addJob([this](void*) { _removeGridImage(); }, nullptr,
                                                  _pv->baseLayout);
                     }});
  _showMenu(entries, true);
}

// Without a focused cell Enter offers the toolbar's tabs; the panel chosen
// then has the keys.
void CLyMainView::_showCollageMenu() {
  std::vector<_MenuEntry> entries;
  const std::pair<const char*, int> tabs[] = {{"IDS_KARVO_BUTTON_LAYOUT_M_PHOTO_ABB", TAB_LAYOUT},
                                              {"IDS_IMGE_BUTTON2_RATIO", TAB_RATIO},
                                              {"IDS_KARVO_BUTTON_BORDER_M_PHOTO_ABB", TAB_BORDER}};
  for (const auto& t : tabs) {
    const int tab = t.second;
    // After the menu has gone.
    entries.push_back({t.first, [this, tab]() {
                         app_assist::WTimer::addJob([this, tab](void*) { _openPanelByKeys(tab); }, nullptr,
                                                    _pv->baseLayout);
                       }});
  }
  _showMenu(entries, true);
}

void CLyMainView::_openPanelByKeys(int tab) {
  _focusOutGrid();
  _pv->currentTab = tab;
  if (CLyGengrid* toolbar = getToolbar()) toolbar->select(toolbar->getItem(tab), true, false);
  _openPanel(tab);
  _pv->panelCursor = -1;  // the option chosen now, or the first slider
}

namespace {
bool isNext(const char* key, bool shift) {
  return is(key, "Right") || is(key, "Down") || (is(key, "Tab") && !shift);
}
bool isPrevious(const char* key, bool shift) {
  return is(key, "Left") || is(key, "Up") || is(key, "ISO_Left_Tab") || (is(key, "Tab") && shift);
}
bool isChoose(const char* key) {
  return is(key, "Return") || is(key, "KP_Enter") || is(key, "space");
}
// A cursor not yet on one of `items` starts on the selected one (or the first).
int placed(int cursor, const std::vector<Elm_Object_Item*>& items, const Elm_Object_Item* selected) {
  if (cursor >= 0 && cursor < (int)items.size()) return cursor;
  const auto found = std::find(items.begin(), items.end(), selected);
  return found == items.end() ? 0 : (int)(found - items.begin());
}
int stepped(int cursor, int count, bool forward) {
  return (cursor + (forward ? 1 : count - 1)) % count;
}
}  // namespace

// Keys in an open panel: the arrows (and Tab) move among its options, Enter
// chooses one; in the border panel Up and Down (Tab) move among margin,
// roundness and the colour, Left and Right change a slider by a step.
// Escape is left to the back key, which closes the panel.
bool CLyMainView::_onPanelKey(const char* key, bool shift) {
  int& cursor = _pv->panelCursor;
  if (auto picker = _pv->controls.find(Base::kColorPicker).lock()) {
    Evas_Object* selector = picker->getEvasObj();
    std::vector<Elm_Object_Item*> colours;
    for (const Eina_List* l = selector ? elm_colorselector_palette_items_get(selector) : nullptr; l;
         l = eina_list_next(l))
      colours.push_back(static_cast<Elm_Object_Item*>(eina_list_data_get(l)));
    if (colours.empty()) return false;
    const int n = (int)colours.size();
    cursor = placed(cursor, colours, elm_colorselector_palette_selected_item_get(selector));
    if (isNext(key, shift) || isPrevious(key, shift)) {
      cursor = stepped(cursor, n, isNext(key, shift));
      elm_object_item_focus_set(colours[cursor], EINA_TRUE);
      return true;
    }
    if (!isChoose(key)) return false;
    elm_colorselector_palette_item_selected_set(colours[cursor], EINA_TRUE);
    // As a tap on the colour: the picker applies it and closes.
    evas_object_smart_callback_call(selector, "color,item,selected", colours[cursor]);
    return true;
  }
  if (auto sliders = _pv->controls.find(Base::kBorderOptions).lock()) {
    Evas_Object* layout = sliders->getEvasObj();
    Evas_Object* entries[] = {elm_object_part_content_get(layout, Border::kSlider1),
                              elm_object_part_content_get(layout, Border::kSlider2)};
    const int n = 3;  // the two sliders, then the colour
    if (cursor < 0 || cursor >= n) cursor = 0;
    const bool vertical = is(key, "Up") || is(key, "Down") || is(key, "Tab") || is(key, "ISO_Left_Tab");
    if (vertical) {
      cursor = stepped(cursor, n, isNext(key, shift));
      if (cursor < 2 && entries[cursor]) elm_object_focus_set(entries[cursor], EINA_TRUE);
      return true;
    }
    if (cursor < 2 && (is(key, "Left") || is(key, "Right"))) {
      Evas_Object* slider = entries[cursor];
      if (!slider) return false;
      double lo = 0.0, hi = 0.0;
      elm_slider_min_max_get(slider, &lo, &hi);
      const double value = elm_slider_value_get(slider) + (is(key, "Right") ? 1.0 : -1.0);
      elm_slider_value_set(slider, std::max(lo, std::min(hi, value)));
      // As a drag would: the slider's handler applies it (steps in a row
      // amend one undo step).
      evas_object_smart_callback_call(slider, "changed", nullptr);
      return true;
    }
    if (cursor == 2 && isChoose(key)) {
      _createColorSelector();
      _pv->panelCursor = -1;
      return true;
    }
    return false;
  }
  CLyGengrid* options = _pv->controls.findAs<CLyGengrid>(Base::kGengridOptions);
  Evas_Object* gengrid = options ? options->getGengrid() : nullptr;
  if (!gengrid) return false;
  std::vector<Elm_Object_Item*> items;
  for (Elm_Object_Item* it = elm_gengrid_first_item_get(gengrid); it; it = elm_gengrid_item_next_get(it))
    items.push_back(it);
  if (items.empty()) return false;
  const int n = (int)items.size();
  cursor = placed(cursor, items, elm_gengrid_selected_item_get(gengrid));
  if (isNext(key, shift) || isPrevious(key, shift)) {
    // The option the keys are on looks pressed.
    elm_object_item_signal_emit(items[cursor], LyTheme::Item::kReleased, "elm");
    cursor = stepped(cursor, n, isNext(key, shift));
    elm_gengrid_item_bring_in(items[cursor], ELM_GENGRID_ITEM_SCROLLTO_IN);
    elm_object_item_focus_set(items[cursor], EINA_TRUE);
    elm_object_item_signal_emit(items[cursor], LyTheme::Item::kPressed, "elm");
    return true;
  }
  if (!isChoose(key)) return false;
  elm_object_item_signal_emit(items[cursor], LyTheme::Item::kReleased, "elm");
  if (elm_gengrid_item_selected_get(items[cursor])) return true;  // chosen already
  elm_gengrid_item_selected_set(items[cursor], EINA_TRUE);
  return true;
}

bool CLyMainView::_isPanelOpen() const {
  return _pv->controls.find(Base::kGengridOptions).lock() ||
         _pv->controls.find(Base::kBorderOptions).lock() || _pv->controls.find(Base::kColorPicker).lock();
}

// Keys in a menu of this screen: Up and Down (Tab and Shift+Tab) move
// among its entries, Enter chooses one (the first when none was moved to).
bool CLyMainView::_onMenuKey(const char* key, bool shift) {
  Evas_Object* menu = app_assist::WMenuPopupController::getCurrentMenu();
  if (!menu) return false;
  std::vector<Elm_Object_Item*> items;
  for (Elm_Object_Item* it = elm_ctxpopup_first_item_get(menu); it; it = elm_ctxpopup_item_next_get(it))
    items.push_back(it);
  if (items.empty()) return false;
  const int n = (int)items.size();
  int& cursor = _pv->menuCursor;
  cursor = std::max(0, std::min(cursor, n - 1));
  const bool back = is(key, "Up") || is(key, "ISO_Left_Tab") || (is(key, "Tab") && shift);
  if (back || is(key, "Down") || is(key, "Tab")) {
    // The entry the keys are on shows as pressed.
    elm_object_item_signal_emit(items[cursor], LyTheme::MenuRow::kUnselected, "elm");
    cursor = (cursor + (back ? n - 1 : 1)) % n;
    elm_object_item_focus_set(items[cursor], EINA_TRUE);
    elm_object_item_signal_emit(items[cursor], LyTheme::MenuRow::kSelected, "elm");
    return true;
  }
  if (is(key, "Return") || is(key, "KP_Enter")) {
    elm_ctxpopup_item_selected_set(items[cursor], EINA_TRUE);
    return true;
  }
  return false;
}

// A menu of this screen: shown as its popup, keys wait until it goes.
void CLyMainView::_trackMenu(app_assist::WMenuPopupController* menu, bool byKeys) {
  attachPopup(menu);
  _pv->moreMenuShown = true;
  _pv->menuCursor = 0;
  // Keys choose in the menu: its first item takes the focus, and shows it
  // when the keys opened the menu.
  if (Elm_Object_Item* first = elm_ctxpopup_first_item_get(menu->getEvasObj())) {
    elm_object_item_focus_set(first, EINA_TRUE);
    if (byKeys) elm_object_item_signal_emit(first, LyTheme::MenuRow::kSelected, "elm");
  }
  evas_object_event_callback_add(
      menu->getEvasObj(), EVAS_CALLBACK_DEL,
      [](void* data, Evas*, Evas_Object*, void*) {
        LYLOG_D("Menupopup deleted");
        static_cast<_CLyMainViewImpl*>(data)->moreMenuShown = false;
      },
      _pv);
}

// Swapping without a drag: the photo of `index` goes where the next tapped
// (or focused and entered) cell is, and that photo comes here.
void CLyMainView::_startSwapPick(int index) {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid || !grid->selectCell(index)) return;
  LYLOG_D("Swap from %d: choose the other cell", index);
  _pv->swapSource = index;
}

void CLyMainView::_finishSwapPick(int target) {
  const int source = _pv->swapSource;
  _pv->swapSource = -1;
  CLyMultiGrid* grid = getMultiGrid();
  if (grid && source >= 0 && target >= 0 && target != source && grid->swapCells(source, target))
    _commitEdit();
}

// ---------------------------------------------------------------- accessible names

void CLyMainView::_setAccessNames() {
  setAccessName(_pv->backButton, "IDS_PICTAVO_ACCESS_NAVIGATE_UP");
  setAccessName(_pv->saveButton, "IDS_IMGE_ACBUTTON_SAVE");
}
