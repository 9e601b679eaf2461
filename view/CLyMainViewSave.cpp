// Saving the collage, the "more" menu (add photos, share), and leaving the
// screen: the back key's order and the discard and low-memory popups.

#include <Elementary.h>
#include <libintl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <new>

#include "app-assist/WMenuPopupController.h"
#include "app-assist/WNaviframeController.h"
#include "app-assist/WPopupController.h"
#include "app-assist/WTimer.h"
#include "app-assist/WWindowController.h"
#include "common/CLyAppData.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridSaver.h"
#include "launcher/CLyAppControlLauncher.h"
#include "misc/CLyLogManager.h"
#include "model/CLyCollageStateFile.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"
#include "view/CLyMainView.h"
#include "view/CLyMainViewImpl.h"

using namespace LyTheme;

namespace {

constexpr const char* kTextDomain = "pictavo";
constexpr int kSaveLimit = 2000;
constexpr int kMaxImages = 6;
// Input waits this long while another application starts.
constexpr double kLaunchFreeze = 1.6;

Evas_Object* windowObject() {
  app_assist::WWindowController* window = CLyAppData::getInstance()->getWindowController();
  return window ? window->getEvasObj() : nullptr;
}

// The app's look for its popups; the last button is the popup's action.
void stylePopup(Evas_Object* popup) {
  elm_object_style_set(popup, Style::kPopup);
}
void styleButton(Evas_Object* button) {
  elm_object_style_set(button, Style::kPopupButton);
}
void styleActionButton(Evas_Object* button) {
  elm_object_style_set(button, Style::kPopupActionButton);
}

bool isPortrait() {
  const int rotation = CLyAppData::getInstance()->getWindowRotation();
  return rotation == 0 || rotation == 180;
}

}  // namespace

void CLyMainView::_saveBtnSelected() {
  _saveFile();
}

bool CLyMainView::_saveFile() {
  if (_pv->decoding) {
    // Photos still decoding have no pixels yet: the picture would lack them.
    LYLOG_W("Photos are still decoding: nothing saved");
    return false;
  }
  std::string path;
  const CLyUtil::SaveLocation location = CLyUtil::chooseSavePath(path);
  if (location == CLyUtil::SaveLocation::NONE) {
    _showLowMemoryPopup();
    _closeOptionPanel();
    return false;
  }
  const bool saved = _saveGrid(location == CLyUtil::SaveLocation::EXTERNAL, path);
  // Whatever the outcome, the screen goes back to rest for the next change.
  if (_pv->cellFocused) {
    _focusOutGrid();
  } else if (isPortrait() && _pv->toolbarAtBottom) {
    app_assist::WTimer::addIdler(
        [this](void*) {
          _closeOptionPanel();
          return false;
        },
        nullptr, _pv->baseLayout);
  }
  return saved;
}

bool CLyMainView::_saveGrid(bool toSdCard, const std::string& path) {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return false;
  }
  LYLOG_D("Saving to %s%s", path.c_str(), toSdCard ? " (SD card)" : "");
  char extra[16];
  snprintf(extra, sizeof extra, "%d-%d", (int)_pv->imagePaths.size(), _pv->layoutStyle);
  CLyLogManager::getInstance()->insertLog(LY_LOG_FEATURE_COLLAGE, extra, nullptr);

  CLyMultiGridSaveRequest request;
  request.cells = _pv->drawRectList;
  request.items = _pv->srcItemList;
  request.ratio = _pv->ratio;
  request.margin = grid->getMarginValue();
  request.roundness = grid->getRoundnessValue();
  request.background = grid->getBackgroundColor();
  request.limit = kSaveLimit;
  // The picture carries its edit state, so that it can be edited again.
  request.segments = CLyCollageStateFile::segmentsFor(captureState(), time(nullptr));
  const CLySavedCollage result = CLyMultiGridSaver::save(windowObject(), _pv->baseLayout, request, path);
  // A picture that is written counts as saved, catalogued or not. Without
  // one the user hears of no success, and the collage stays marked changed:
  // Save stays at hand and leaving still asks.
  const bool saved = result.result != CLySaveResult::FAILED;
  if (saved) {
    if (toSdCard) _notify("IDS_IDLE_TPOP_ITEMS_SAVED_TO_SD_CARD_INSTEAD_OF_DEFAULT_LOCATION_HDEVICE_STORAGE");
    _notify("IDS_IMGE_TPOP_CHANGES_SAVED_IN_COLLAGE_ALBUM");
    _pv->savedPath = result.path;
    grid->notifyChanged(false);
    if (_pv->history) _pv->history->markSaved();
  } else {
    LYLOG_E("Failed to save %s", path.c_str());
  }
  LYLOG_D("Saving done");
  return saved;
}

void CLyMainView::_moreBtnSelected() {
  CLyMultiGrid* grid = getMultiGrid();
  const int focused = grid ? grid->getCurrentIndex() : -1;
  _focusOutGrid();
  std::vector<_MenuEntry> entries;
  if (_canUndo()) entries.push_back({"IDS_PICTAVO_OPT_UNDO", [this]() { _undo(); }});
  if (_canRedo()) entries.push_back({"IDS_PICTAVO_OPT_REDO", [this]() { _redo(); }});
  const int count = (int)_pv->imagePaths.size();
  // Swapping without a drag: the focused photo, then the cell to swap with.
  if (focused >= 0 && count >= 2)
    entries.push_back({"IDS_PICTAVO_OPT_SWAP", [this, focused]() { _startSwapPick(focused); }});
  if (count < kMaxImages)
    entries.push_back(
        {"IDS_GALLERY_MBODY_ADD_IMAGES", [this, count]() { _launchPicker(kMaxImages - count); }});
  if (count >= 2) entries.push_back({"IDS_IMGE_OPT_SHARE", [this]() { _share(); }});
  _showMenu(entries, false);
}

void CLyMainView::_share() {
  // What is shared is the saved file: unsaved changes are saved first.
  if (_isGridChanged() && !_saveFile()) return;
  if (_pv->savedPath.empty()) {
    LYLOG_W("Nothing saved to share");
    return;
  }
  app_control_h request = CLyUtil::createShareRequest(_pv->savedPath.c_str());
  if (request)
    CLyAppControlLauncher::getInstance()->sendLaunchRequest(request, nullptr, nullptr, getEvasObj(),
                                                            kLaunchFreeze);
}

bool CLyMainView::onPop() {
  CLyMultiGrid* grid = getMultiGrid();
  if (_pv->cellFocused || (grid && grid->getCurrentIndex() >= 0)) {
    _focusOutGrid();
    return false;
  }
  if (_pv->controls.find(Base::kColorPicker).lock()) {
    _restoreBorderOptionsForColorPicker();
    return false;
  }
  if (_pv->toolbarAtBottom || _pv->controls.find(Base::kGengridOptions).lock() ||
      _pv->controls.find(Base::kBorderOptions).lock()) {
    _closeOptionPanel();
    return false;
  }
  if (!_pv->discardConfirmed && _isGridChanged() && _pv->imagePaths.size() > 1) {
    _showDiscardPopup();
    return false;
  }
  return true;
}

// The screen's popups: a title, a text, a plain button that closes it, and
// the action's button in the accent.
void CLyMainView::_showChoicePopup(const char* name, const char* titleId, const char* textId,
                                   const char* closeId, const char* actionId,
                                   app_assist::WPopupController::ButtonHandler action) {
  auto* popup = new (std::nothrow) app_assist::WPopupController(titleId, textId);
  if (!popup) {
    LYLOG_E("Failed to create popup");
    return;
  }
  popup->setName(name);
  popup->setTextDomain(kTextDomain);
  popup->setOnPopupObject(stylePopup);
  popup->addButton(
      closeId, [](bool* destroy) { *destroy = true; }, styleButton);
  popup->addButton(actionId, std::move(action), styleActionButton);
  attachPopup(popup);
}

void CLyMainView::_showDiscardPopup() {
  _showChoicePopup(kDiscardPopupName, "IDS_KARVO_HEADER_DISCARD_CHANGES",
                   "IDS_KARVO_POP_ALL_CHANGES_WILL_BE_DISCARDED", "IDS_KARVO_BUTTON_CANCEL",
                   "IDS_KARVO_BUTTON_DISCARD", [this](bool* destroy) {
                     *destroy = false;
                     _pv->discardConfirmed = true;
                     popOut();
                   });
}

void CLyMainView::_showLowMemoryPopup() {
  _showChoicePopup(kLowMemoryPopupName, "IDS_MF_HEADER_UNABLE_TO_SAVE_DATA_ABB",
                   "IDS_IDLE_POP_YOUR_DEVICE_STORAGE_DOESNT_HAVE_ENOUGH_SPACE_MSG", "IDS_KARVO_BUTTON_CANCEL",
                   "IDS_MF_OPT_SETTINGS", [this](bool* destroy) {
                     *destroy = true;
                     _launchSettingsStorage();
                   });
}

void CLyMainView::_launchSettingsStorage() {
  app_control_h request = CLyUtil::createStorageSettingsRequest();
  if (request)
    CLyAppControlLauncher::getInstance()->sendLaunchRequest(request, nullptr, nullptr, getEvasObj(),
                                                            kLaunchFreeze);
}

// A saved collage given alone: edit it again from its photos, or keep
// using the picture as a photo (what shows now).
void CLyMainView::_offerCollageEdit() {
  // Offered once: a popup dismissed otherwise (back key) does not come back.
  std::shared_ptr<CLyCollageState> state(std::move(_pv->offered));
  if (!state) return;
  _showChoicePopup(
      kEditCollagePopupName, "IDS_PICTAVO_HEADER_EDIT_COLLAGE", "IDS_PICTAVO_POP_THIS_PICTURE_IS_A_COLLAGE",
      "IDS_PICTAVO_BUTTON_OPEN_AS_PHOTO", "IDS_PICTAVO_BUTTON_EDIT_COLLAGE", [this, state](bool* destroy) {
        *destroy = true;
        // Not from inside the button's callback: applying redraws the screen.
        app_assist::WTimer::addJob([this, state](void*) { _editCollage(*state); }, nullptr, _pv->baseLayout);
      });
}

void CLyMainView::_editCollage(CLyCollageState state) {
  // Photos moved, changed or gone leave their cells empty.
  const int missing = CLyCollageStateFile::dropMissingPhotos(state);
  if (missing == (int)state.cells.size()) {
    LYLOG_W("No photo of the collage is left");
    _notify("IDS_PICTAVO_TPOP_COLLAGE_PHOTOS_ALL_MISSING");
    return;
  }
  if (!_applyState(state, missing)) {
    LYLOG_E("Failed to apply the collage state");
    _notify("IDS_IMGE_TPOP_UNABLE_TO_LOAD_IMAGES");
  }
}
