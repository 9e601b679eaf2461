// Runs the main collage screen: it turns the photo paths of a launch request into source items,
// builds the base layout with title buttons, a toolbar, a gesture layer and the multi-grid, and
// swaps the toolbar between collage-wide and cell items as a cell is selected or released. All
// state sits in `_pv`, shared by every method, and child controls are attached to and found
// through `_pv->controls` by layout part. A first launch request only fills the lists, which
// onCreateView then hands to the grid, while later requests reset the batch and refresh the built
// screen. Decoder threads report through an ecore pipe, and the destructor cancels and joins them
// before freeing the lists they fill.
#define EFL_BETA_API_SUPPORT 1  // the accessible name setters
#include "view/CLyMainView.h"

#include <libintl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app-assist/WWindowController.h"
#include "codec/Bitmap.h"
#include "common/CLyAppData.h"
#include "common/CLyEflHelp.h"
#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "control/CLyGengrid.h"
#include "control/CLyGesture.h"
#include "control/CLyMultiGrid.h"
#include "manager/CLyEventManager.h"
#include "model/CLyCollageStateFile.h"
#include "model/CLyImageDecoderThread.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"
#include "platform/notification.h"
#include "platform/uxt_theme.h"
#include "view/CLyMainViewImpl.h"

using namespace LyTheme;

namespace {

constexpr const char* kTextDomain = "pictavo";

// The toolbar: items 0-2 without a selected cell, 3-6 with one.
struct ToolbarItem {
  const char* label;
  const char* icon;  // null: drawn from the current layout or ratio
};
const ToolbarItem kToolbarItems[] = {
    {"IDS_KARVO_BUTTON_LAYOUT_M_PHOTO_ABB", nullptr},
    {"IDS_IMGE_BUTTON2_RATIO", nullptr},
    {"IDS_KARVO_BUTTON_BORDER_M_PHOTO_ABB", "images/pictavo_ic_border.png"},
    {"IDS_IMGE_BODY_ROTATE", "images/pictavo_ic_rotate.png"},
    {"IDS_KARVO_BUTTON_REPLACE_ABB", "images/pictavo_ic_replace.png"},
    {"IDS_IMGE_TAB4_EFFECT", "images/pictavo_ic_effect.png"},
    {"IDS_GALLERY_OPT_REMOVE", "images/pictavo_ic_remove.png"},
};
// Splits the array: indices below this form the collage-wide set, this one up to kToolbarItemCount
// form the selected-cell set.
constexpr int kFirstCellItem = 3;
constexpr int kToolbarItemCount = 7;

// Counts below 2 are raised to 2. Example: 3 images and style 0 give
// "images/layout_1depth/pictavo_ic_03_1.png", since the style is printed one-based after a literal
// 0 before the count.
std::string layoutIconPath(int imageCount, int layoutStyle) {
  if (imageCount < 2) {
    LYLOG_W("Strang images count: %d", imageCount);
    imageCount = 2;
  }
  char path[64];
  snprintf(path, sizeof path, "images/layout_1depth/pictavo_ic_0%d_%d.png", imageCount, layoutStyle + 1);
  return path;
}

// Any ratio other than 3:4 or 9:16 falls back to the 1:1 icon.
const char* ratioIconPath(int ratio) {
  switch (ratio) {
    case LY_RATIO_3_4:
      return "images/ratio_1depth/pictavo_ic_ratio_3_4.png";
    case LY_RATIO_9_16:
      return "images/ratio_1depth/pictavo_ic_ratio_9_16.png";
    default:
      return "images/ratio_1depth/pictavo_ic_ratio_1_1.png";
  }
}

// Rotation in degrees; 90 and 270 count as landscape.
bool isPortrait(int rotation) {
  return rotation == 0 || rotation == 180;
}

Evas_Object* windowObject() {
  app_assist::WWindowController* window = CLyAppData::getInstance()->getWindowController();
  return window ? window->getEvasObj() : nullptr;
}

// An edje resource path as a string ("" when it cannot be resolved).
std::string edjPath(const char* name) {
  char* path = CLyUtil::getEdjPath(name);
  std::string result = path ? path : "";
  free(path);
  return result;
}

// Applied to both title buttons so their text uses the accent colours instead of the title text
// colours.
void replaceTitleColors(Evas_Object* button) {
  uxt_theme_object_replace_color(button, ColorClass::kTitleTextDim, ColorClass::kAccentDim);
  uxt_theme_object_replace_color(button, ColorClass::kTitleText, ColorClass::kAccent);
}

}  // namespace

// The lists are allocated without throwing, so either may be null; onAppControlRequest refuses to
// run without them and the destructor checks each. Attaching to the event manager is what routes
// app events into onEvent until the destructor detaches.
CLyMainView::CLyMainView() : WContentViewController("CLyMainView"), _pv(new _CLyMainViewImpl(this)) {
  _pv->drawRectList = new (std::nothrow) CLyMultiGridDrawRectList;
  _pv->srcItemList = new (std::nothrow) CLyMultiGridSrcItemList;
  _pv->currentTab = TAB_NONE;
  if (_pv->drawRectList) _pv->drawRectList->setStyleIndex(0);
  CLyEventManager::getInstance()->attach(this);
}

CLyMainView::~CLyMainView() {
  // Clears the shared picker owner when it points here so it is not left naming a destroyed view.
  if (sPickerOwner == this) sPickerOwner = nullptr;
  CLyEventManager::getInstance()->detach(this);
  // Deleting a thread object joins it: every result is in before the lists
  // go. Cancelled first, a decode still running stops at its next step.
  for (CLyImageDecoderThread* thread : _pv->decoderThreads) thread->cancel();
  for (CLyImageDecoderThread* thread : _pv->decoderThreads) delete thread;
  _pv->decoderThreads.clear();
  // Bitmaps decoded but not yet taken by the grid belong to the view and are freed here, after
  // every thread has been joined.
  for (auto& pending : _pv->pending) delete pending.bitmap;
  _pv->pending.clear();
  if (_pv->decoderPipe) ecore_pipe_del(_pv->decoderPipe);
  if (_pv->launchRequest) app_control_destroy(_pv->launchRequest);
  if (_pv->srcItemList) _pv->srcItemList->clear(true);
  delete _pv->srcItemList;
  if (_pv->drawRectList) _pv->drawRectList->clear(true);
  delete _pv->drawRectList;
  delete _pv;
}

// ---------------------------------------------------------------- accessors

CLyMultiGrid* CLyMainView::getMultiGrid() const {
  // Null when the grid failed to build, since _createMultiGrid then never attaches it; every
  // caller checks.
  return _pv->controls.findAs<CLyMultiGrid>(Base::kGrid);
}

const CLyMultiGridDrawRectList* CLyMainView::getDrawRectList() const {
  return _pv->drawRectList;
}

const CLyMultiGridSrcItemList* CLyMainView::getSrcItemList() const {
  return _pv->srcItemList;
}

CLyGengrid* CLyMainView::getToolbar() const {
  return _pv->controls.findAs<CLyGengrid>(Base::kCtrlbar);
}

Evas_Object* CLyMainView::getSaveButton() const {
  return _pv->saveButton;
}

int CLyMainView::getImageCount() const {
  return _pv->imageCount;
}

int CLyMainView::getLayoutStyle() const {
  return _pv->layoutStyle;
}

int CLyMainView::getRatio() const {
  return _pv->ratio;
}

int CLyMainView::getCurrentTab() const {
  return _pv->currentTab;
}

const std::vector<std::string>& CLyMainView::getImagePaths() const {
  return _pv->imagePaths;
}

const std::string& CLyMainView::getSavedPath() const {
  return _pv->savedPath;
}

// ---------------------------------------------------------------- launch requests

bool CLyMainView::onAppControlRequest(app_control_h request, bool first) {
  if (!_pv->drawRectList) {
    LYLOG_E("Invalid drawRectList");
    return false;
  }
  if (!_pv->srcItemList) {
    LYLOG_E("Invalid srcItemList");
    return false;
  }
  // A later request first resets the previous batch, since the loop below appends to imagePaths.
  if (!first) _resetBatch();

  char** selected = nullptr;
  int length = 0;
  if (app_control_get_extra_data_array(request, APP_CONTROL_DATA_SELECTED, &selected, &length) !=
          APP_CONTROL_ERROR_NONE ||
      !selected) {
    LYLOG_E("Failed to get app control data");
    _notify("IDS_IMGE_TPOP_UNABLE_TO_LOAD_IMAGES_COLLAGE_NOT_CREATED");
    return false;
  }
  bool dropped = false;
  // Only indices 0-5 are kept: with 8 selected, 6 are added and the limit message is posted once.
  // Every entry and the array itself are freed, null entries included.
  for (int i = 0; i < length; ++i) {
    if (selected[i]) {
      if (i <= 5)
        _pv->imagePaths.emplace_back(selected[i]);
      else
        dropped = true;
    }
    free(selected[i]);
  }
  free(selected);
  if (dropped) notification_status_message_post("Maximum number of images 6 reached.");

  const int count = (int)_pv->imagePaths.size();
  LYLOG_W("Selected images count: %d", count);
  // A saved collage given alone may be edited again.
  _pv->offered.reset();
  CLyCollageState offered;
  if (count == 1 && CLyCollageStateFile::read(_pv->imagePaths[0], offered) == CLyCollageStateFile::READ_OK)
    _pv->offered.reset(new (std::nothrow) CLyCollageState(offered));
  // Checked after the state read, so an empty selection still clears any earlier offered state
  // before failing.
  if (count == 0) {
    _notify("IDS_IMGE_TPOP_UNABLE_TO_LOAD_IMAGES_COLLAGE_NOT_CREATED");
    return false;
  }
  for (const std::string& path : _pv->imagePaths) {
    auto* item = new (std::nothrow) CLyMultiGridSrcItem(path, false);
    if (!item) {
      LYLOG_E("Failed to create item");
      return false;
    }
    _pv->srcItemList->add(item);
  }
  // A single photo gets an empty companion cell, so the grid always has at least two cells.
  if (count == 1) {
    auto* empty = new (std::nothrow) CLyMultiGridSrcItem(std::string(), true);
    if (!empty) {
      LYLOG_E("Failed to create item");
      return false;
    }
    _pv->srcItemList->add(empty);
  }
  const int cells = _pv->srcItemList->count();
  // The grid supports 2 to 6 cells; the empty companion lifts one photo to 2.
  if (cells < 2 || cells > 6) {
    LYLOG_E("Invalid images count");
    _notify("IDS_IMGE_TPOP_UNABLE_TO_LOAD_IMAGES_COLLAGE_NOT_CREATED");
    return false;
  }
  _pv->imageCount = cells;
  // Re-applies the current style so it fits the new cell count.
  _setLayoutStyle(_pv->layoutStyle, false);

  // On the first request only a clone of the request is kept; the toolbar, grid and decoding are
  // left to onCreateView, which starts decoding itself.
  if (first) {
    if (app_control_clone(&_pv->launchRequest, request) != APP_CONTROL_ERROR_NONE)
      _pv->launchRequest = nullptr;
    return true;
  }
  // A later request refreshes the already built screen: layout icon, cleared selection,
  // single-photo mode, the collage-wide toolbar, then decoding of the new paths.
  _updateLayoutIcon();
  if (CLyMultiGrid* grid = getMultiGrid()) {
    grid->clearSelection();
    grid->setSingleImageMode(_pv->imagePaths.size() == 1);
  }
  _updateButtonsStatus(false);
  _decodeAllImages();
  return true;
}

// ---------------------------------------------------------------- the screen

Evas_Object* CLyMainView::onCreateView(Evas_Object* parent, void*) {
  _pv->window = windowObject();
  // Removed again in onDestroy.
  if (_pv->window) evas_object_smart_callback_add(_pv->window, "rotation,changed", __onWindowRotation, this);
  // The pipe's callback runs on the main loop, so decoder threads can hand results to
  // _onDecoderPipe; a failed pipe is logged but the screen is still built.
  _pv->decoderPipe = ecore_pipe_add(
      [](void* data, void*, unsigned int) { static_cast<CLyMainView*>(data)->_onDecoderPipe(); }, this);
  if (!_pv->decoderPipe) LYLOG_E("Failed to add pipe");

  // An unresolved resource path gives an empty string, and no layout means no view.
  const std::string edj = edjPath(File::kBase);
  _pv->baseLayout =
      edj.empty() ? nullptr
                  : CLyEflHelp::createLayout(parent, edj.c_str(), Group::kBase, "Main view base layout");
  if (!_pv->baseLayout) {
    LYLOG_E("Invalid EJD");
    return nullptr;
  }
  evas_object_show(_pv->baseLayout);
  // The title and the toolbar come in once the photos are there.
  _moveToolbarAndTitleInside(false);
  elm_object_signal_callback_add(_pv->baseLayout, Base::kToolbarBottomSet, kSourceCollage,
                                 __onToolbarAtBottom, this);

  // The gesture layer must exist before the grid, because _createMultiGrid looks it up to point it
  // at the grid's object.
  _createTitleButtons(_pv->baseLayout);
  _createToolbar();
  _createGesture();
  _createMultiGrid();
  _createKeyCatcher();
  _setAccessNames();
  _decodeAllImages();
  return _pv->baseLayout;
}

void CLyMainView::onDestroy() {
  // The window may be going too (the program ends): only the object kept.
  if (_pv->window)
    evas_object_smart_callback_del_full(_pv->window, "rotation,changed", __onWindowRotation, this);
}

// The naviframe title is hidden because the layout draws its own title buttons; the orientation
// signal makes the layout match the rotation current at push time.
void CLyMainView::onPushed(Elm_Object_Item* item) {
  elm_naviframe_item_title_enabled_set(item, EINA_FALSE, EINA_FALSE);
  addMoreButton(
      item, [](void* data, Evas_Object*, void*) { static_cast<CLyMainView*>(data)->_moreBtnSelected(); },
      this);
  if (Evas_Object* more = elm_object_item_part_content_get(item, "toolbar_more_btn"))
    efl_access_object_i18n_name_set(more, dgettext(kTextDomain, "IDS_PICTAVO_ACCESS_MORE_OPTIONS"));
  _emitOrientation();
}

void CLyMainView::_createTitleButtons(Evas_Object* parent) {
  if (!parent) {
    LYLOG_E("Parent is invalid");
    return;
  }
  const std::string edj = edjPath(File::kTitle);
  if (edj.empty()) {
    LYLOG_E("Invalid EJD");
    return;
  }
  Evas_Object* left =
      CLyEflHelp::createLayout(parent, edj.c_str(), Group::kTitleButton, "Main view left button layout");
  if (left) {
    Evas_Object* back = elm_button_add(left);
    elm_object_style_set(back, Style::kBackButton);
    replaceTitleColors(back);
    evas_object_smart_callback_add(
        back, "clicked",
        [](void* data, Evas_Object*, void*) {
          // The same way as the back key: the view decides in onPop.
          static_cast<CLyMainView*>(data)->popOut();
        },
        this);
    elm_object_part_content_set(left, Title::kPrevBtn, back);
    elm_object_part_content_set(parent, Base::kLeftBtn, left);
    _pv->backButton = back;
  }
  Evas_Object* right =
      CLyEflHelp::createLayout(parent, edj.c_str(), Group::kTitleButton, "Main view right button layout");
  if (right) {
    Evas_Object* save = elm_button_add(right);
    elm_object_style_set(save, Style::kTitleRightButton);
    elm_object_domain_translatable_text_set(save, kTextDomain, "IDS_IMGE_ACBUTTON_SAVE");
    replaceTitleColors(save);
    // Starts disabled; _enableSaveButton turns it on once the grid reports a change.
    elm_object_disabled_set(save, EINA_TRUE);
    evas_object_smart_callback_add(
        save, "clicked",
        [](void* data, Evas_Object*, void*) { static_cast<CLyMainView*>(data)->_saveBtnSelected(); }, this);
    elm_object_part_content_set(right, Title::kRightBtn, save);
    elm_object_part_content_set(parent, Base::kRightBtn, right);
    _pv->saveButton = save;
  }
}

void CLyMainView::_createToolbar() {
  auto* toolbar = new (std::nothrow) CLyGengrid();
  if (!toolbar) {
    LYLOG_E("Failed to create toolbar");
    return;
  }
  // The initial style follows the rotation at creation; the rotate handler below keeps it in step
  // afterwards.
  const bool portrait = isPortrait(CLyAppData::getInstance()->getWindowRotation());
  toolbar->setItemStyle(portrait ? Style::kToolbar : Style::kToolbarLand);
  toolbar->setItemSize(CLyEflHelp::scaledSize(172), CLyEflHelp::scaledSize(166), CLyEflHelp::scaledSize(120),
                       CLyEflHelp::scaledSize(126));
  toolbar->setItemAlign(0.5, 0.5, 0.5, 0.5);
  toolbar->setPressEffect(true);
  toolbar->setTextHiding(true);
  // Captures the toolbar pointer itself; the handler belongs to the toolbar, so it lives no longer
  // than the toolbar.
  toolbar->setRotateHandler([toolbar](bool landscape) {
    toolbar->setItemStyle(landscape ? Style::kToolbarLand : Style::kToolbar);
    return true;
  });
  // On failure the toolbar is destroyed and never attached, so getToolbar returns null and every
  // toolbar update is skipped.
  if (!toolbar->prepare(windowObject(), _pv->baseLayout)) {
    LYLOG_E("Failed to create toolbar");
    toolbar->destroy();
    return;
  }
  _pv->controls.attach(_pv->baseLayout, toolbar, Base::kCtrlbar, true);
  _fillToolbar(false);
}

void CLyMainView::_fillToolbar(bool focused) {
  CLyGengrid* toolbar = getToolbar();
  if (!toolbar) return;
  toolbar->clearItem();
  // Unfocused fills items 0-2 (layout, ratio, border); focused fills 3-6 (rotate, replace, effect,
  // remove).
  const int first = focused ? kFirstCellItem : 0;
  const int last = focused ? kToolbarItemCount : kFirstCellItem;
  for (int i = first; i < last; ++i) {
    std::string icon;
    // Layout and ratio icons reflect current state, e.g. 4 images in style 2 show
    // pictavo_ic_04_3.png.
    if (i == TAB_LAYOUT)
      icon = layoutIconPath(_pv->imageCount, _pv->layoutStyle);
    else if (i == TAB_RATIO)
      icon = ratioIconPath(_pv->ratio);
    else
      icon = kToolbarItems[i].icon;
    Elm_Object_Item* item = toolbar->appendItem(
        kToolbarItems[i].label, icon.c_str(),
        [this](Elm_Object_Item* clicked, Elm_Object_Item* previous, void* data) {
          // The item index travels as the callback data, packed through intptr_t and unpacked back
          // to int.
          _onToolbarItem((int)(intptr_t)data, clicked, previous);
        },
        (void*)(intptr_t)i);
    if (!item)
      LYLOG_E("Append error");
    else
      efl_access_object_i18n_name_set(item, dgettext(kTextDomain, kToolbarItems[i].label));
  }
  // Refilled items get the bottom position's hidden-text state, which _moveToolbarBottom records.
  toolbar->setTextHidden(_pv->toolbarAtBottom);
}

void CLyMainView::_updateLayoutIcon() {
  CLyGengrid* toolbar = getToolbar();
  // While cell items are shown the layout item is not in the toolbar, so the icon is left for the
  // next _fillToolbar to draw.
  if (!toolbar || _pv->cellFocused) return;
  toolbar->changeItemIcon(toolbar->getItem(TAB_LAYOUT),
                          layoutIconPath((int)_pv->srcItemList->count(), _pv->layoutStyle).c_str());
}

void CLyMainView::_updateRatioIcon() {
  CLyGengrid* toolbar = getToolbar();
  if (!toolbar || _pv->cellFocused) return;
  toolbar->changeItemIcon(toolbar->getItem(TAB_RATIO), ratioIconPath(_pv->ratio));
}

void CLyMainView::_createGesture() {
  auto* gesture = new (std::nothrow)
      CLyGesture([this](int type, int state, void* info) { _processGestureEvent(type, state, info); });
  if (!gesture) {
    LYLOG_E("Failed to create gesture");
    return;
  }
  _pv->controls.attach(_pv->baseLayout, gesture, Base::kGesture, false);
}

void CLyMainView::_processGestureEvent(int type, int state, void* info) {
  // Photos are being swapped in under the collage: hands off until they are in.
  if (_pv->decoding) return;
  if (CLyMultiGrid* grid = getMultiGrid()) grid->__processGestureEvent(type, state, info);
}

void CLyMainView::_createMultiGrid() {
  int w = 0, h = 0;
  CLyAppData::getInstance()->getScreenSize(&w, &h);
  // Sized to the screen, and shares the view's draw-rect and source lists rather than copying
  // them.
  auto* grid = new (std::nothrow) CLyMultiGrid(_pv->drawRectList, _pv->srcItemList, w, h);
  if (!grid) {
    LYLOG_E("Failed to create gridview");
    return;
  }
  grid->setSingleImageMode(_pv->imagePaths.size() == 1);
  grid->setViewRatio(_pv->ratio, false);
  if (!grid->prepare(windowObject(), _pv->baseLayout)) {
    LYLOG_E("Failed to create gridview");
    grid->destroy();
    return;
  }
  grid->setMouseDownCallback([this](int index, bool) { _onMouseDown(index); });
  grid->setSelectionCallback([this]() { _onCellClicked(); });
  // The grid's flag is only a request: _enableSaveButton also needs a changed grid and two real
  // photos.
  grid->setChangeCallback([this](bool changed, bool) { _enableSaveButton(changed); });
  grid->setAddPictureCallback([this]() { _onEmptyCellPressed(); });
  grid->setSwapCallback([this](int from, int to) { _onCellsSwapped(from, to); });
  grid->setEditDoneCallback([this]() { _commitEdit(); });
  _pv->controls.attach(_pv->baseLayout, grid, Base::kGrid, true);
  // Points the gesture layer at the grid so gestures over the collage reach _processGestureEvent.
  if (CLyGesture* gesture = _pv->controls.findAs<CLyGesture>(Base::kGesture))
    gesture->setTarget(grid->getEvasObj());
}

// ---------------------------------------------------------------- signals and state

void CLyMainView::_emitSignal(const char* signal) {
  if (_pv->baseLayout) elm_object_signal_emit(_pv->baseLayout, signal, kSourceElm);
}

void CLyMainView::_emitOrientation() {
  _emitSignal(isPortrait(CLyAppData::getInstance()->getWindowRotation()) ? Base::kOrient0 : Base::kOrient90);
}

void CLyMainView::_moveToolbarBottom(bool bottom) {
  // Remembered so _fillToolbar can restore hidden text after a refill.
  _pv->toolbarAtBottom = bottom;
  _emitSignal(bottom ? Base::kToolbarBottom : Base::kToolbarRestore);
  if (CLyGengrid* toolbar = getToolbar()) {
    toolbar->setTextHidden(bottom);
    toolbar->hideItemText(bottom);
  }
}

void CLyMainView::_moveToolbarAndTitleInside(bool inside) {
  _emitSignal(inside ? Base::kToolbarTitleInside : Base::kToolbarTitleOutside);
}

bool CLyMainView::_isGridChanged() const {
  CLyMultiGrid* grid = getMultiGrid();
  return grid && grid->isChanged();
}

void CLyMainView::_enableSaveButton(bool request) {
  if (!_pv->saveButton) return;
  // Needs the request, a changed grid and at least two paths: a single photo with its empty
  // companion cell keeps Save disabled.
  const bool enable = request && _isGridChanged() && _pv->imagePaths.size() >= 2;
  elm_object_disabled_set(_pv->saveButton, enable ? EINA_FALSE : EINA_TRUE);
}

void CLyMainView::_notify(const char* textId) {
  notification_status_message_post(dgettext(kTextDomain, textId));
}

void CLyMainView::onEvent(const CLyEvent& event) {
  LYLOG_D("Event[%d][%d]", event.type, event.mode);
  switch (event.type) {
    case CLyEvent::APP_PAUSED:
      // A pause closes the more-options popup.
      if (_pv->moreMenuShown) destroyPopup();
      break;
    default:
      break;
  }
}

void CLyMainView::__onToolbarAtBottom(void*, Evas_Object*, const char*, const char*) {
  LYLOG_D("Toolbar is at the bottom");
}

void CLyMainView::__onWindowRotation(void* data, Evas_Object*, void*) {
  static_cast<CLyMainView*>(data)->_onWindowRotated();
}

void CLyMainView::_onWindowRotated() {
  const int rotation = CLyAppData::getInstance()->getWindowRotation();
  // Child controls learn of the rotation before the layout's orientation signal is emitted.
  _pv->controls.notify(CLyEvent(CLyEvent::WINDOW_ROTATED, CLyEvent::MODE_IMMEDIATE, rotation));
  _emitOrientation();
  // In portrait the toolbar and title stand inside once the photos are in.
  if (isPortrait(rotation) && !isDecoding()) _moveToolbarAndTitleInside(true);
}

// ---------------------------------------------------------------- selection

void CLyMainView::_onMouseDown(int index) {
  LYLOG_W("Mouse down, idx[%d]", index);
  // Traced: with no swap source, pressing cell 2 leaves it -1; with source 2, pressing 2 keeps it
  // and pressing 4 completes the swap with 4; pressing outside (negative index) clears it.
  if (_pv->swapSource >= 0 && index >= 0 && index != _pv->swapSource) {
    _finishSwapPick(index);
  } else if (index < 0 || index != _pv->swapSource) {
    _pv->swapSource = -1;
  }
  if (index >= 0) {
    if (_pv->toolbarAtBottom) _closeOptionPanel();
  } else {
    if (_pv->controls.find(Base::kColorPicker).lock())
      _restoreBorderOptionsForColorPicker();
    else if (_pv->toolbarAtBottom)
      _closeOptionPanel();
    _focusOutGrid();
  }
  // Any open popup is closed on every press.
  destroyPopup();
}

void CLyMainView::_onCellClicked() {
  LYLOG_W("Item clicked");
  _updateButtonsStatus(true);
}

void CLyMainView::_onEmptyCellPressed() {
  // Empty cells (of a collage brought back) have empty paths.
  const int count = (int)std::count_if(_pv->imagePaths.begin(), _pv->imagePaths.end(),
                                       [](const std::string& p) { return !p.empty(); });
  if (count < 6)
    _launchPicker(6 - count);
  else
    LYLOG_W("Wrong count");
  _focusOutGrid();
}

void CLyMainView::_onCellsSwapped(int from, int to) {
  const int n = (int)_pv->imagePaths.size();
  // Out-of-range indices are ignored; otherwise imagePaths stays in the same order as the grid's
  // cells.
  if (from < 0 || to < 0 || from >= n || to >= n) return;
  std::swap(_pv->imagePaths[from], _pv->imagePaths[to]);
}

void CLyMainView::_updateButtonsStatus(bool focused) {
  LYLOG_W("Focused status  old - new : %d - %d", _pv->cellFocused, focused);
  // The toolbar is rebuilt only when the focus state actually changes.
  if (_pv->cellFocused == focused) return;
  _pv->cellFocused = focused;
  _fillToolbar(focused);
}

void CLyMainView::_focusOutGrid() {
  // Drops a pending swap and the selection, and returns the toolbar to collage-wide items.
  _pv->swapSource = -1;
  if (CLyMultiGrid* grid = getMultiGrid()) grid->clearSelection();
  _updateButtonsStatus(false);
}
