// The toolbar's tabs and the panels they open (layout and ratio grids, border
// sliders, colour selector), and the actions on the selected cell: rotate,
// replace, effect and remove, plus adding photos from the picker.

#include <Elementary.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "app-assist/WWindowController.h"
#include "codec/Bitmap.h"
#include "common/CLyAppData.h"
#include "common/CLyEflHelp.h"
#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "control/CLyColorSelector.h"
#include "control/CLyGengrid.h"
#include "control/CLyMultiGrid.h"
#include "control/CLySliders.h"
#include "image-editor/IE_Effects.h"
#include "launcher/CLyAppControlLauncher.h"
#include "misc/CLyLogManager.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/core/CLyLog.h"
#include "view/CLyEditEffectView.h"
#include "view/CLyMainView.h"
#include "view/CLyMainViewImpl.h"

using namespace LyTheme;

namespace {

// In portrait, _openPanel moves the toolbar to the bottom and emits the panel's show-effect signal
// only after this many seconds. In landscape the show signal is emitted at once and this delay is
// not used.
constexpr double kPanelDelay = 0.2;    // the toolbar moves down first
constexpr double kPickerFreeze = 1.6;  // input waits while the picker starts
// _addGridImages keeps the count of non-empty paths in imagePaths at or below this value. Picks
// beyond the free room are dropped.
constexpr int kMaxImages = 6;

// These are toolbar item indices. Any index below ACTION_ROTATE is treated as a tab that opens a
// panel, and these four values are matched in the switch of _onToolbarItem.
enum ToolbarAction { ACTION_ROTATE = 3, ACTION_REPLACE = 4, ACTION_EFFECT = 5, ACTION_REMOVE = 6 };
// These values ride as the data of the border panel's items and are read back by
// _updateGridBorder. BORDER_COLOR tags the colour item, whose callback opens the selector instead
// of changing a value.
enum BorderItem { BORDER_ROUNDNESS = 1, BORDER_MARGIN = 2, BORDER_COLOR = 3 };

// Each row gives a ratio item's label and icon, plus the ratio value that is compared with and
// stored into _pv->ratio.
struct RatioOption {
  const char* label;
  int ratio;
  const char* icon;
};
// The row index is the item's data in the ratio gengrid. The append loop runs over 3 rows and
// _updateGridSettings accepts only indices 0 to 2, so both are tied to this table's size.
const RatioOption kRatioOptions[] = {
    {"Square", LY_RATIO_1_1, "images/ratio_2depth/pictavo_ic_2depth_ratio_1_1.png"},
    {"3:4", LY_RATIO_3_4, "images/ratio_2depth/pictavo_ic_2depth_ratio_3_4.png"},
    {"9:16", LY_RATIO_9_16, "images/ratio_2depth/pictavo_ic_2depth_ratio_9_16.png"},
};

// Rotation 0 or 180 counts as portrait, and any other value as landscape. The result picks the
// ratio item style and decides whether opening a panel moves the toolbar and waits.
bool isPortrait() {
  const int rotation = CLyAppData::getInstance()->getWindowRotation();
  return rotation == 0 || rotation == 180;
}

// Returns the app window's Evas object, or null without a window controller. It is passed as the
// window to each control's prepare().
Evas_Object* windowObject() {
  app_assist::WWindowController* window = CLyAppData::getInstance()->getWindowController();
  return window ? window->getEvasObj() : nullptr;
}

// Collects the picker's chosen paths from APP_CONTROL_DATA_SELECTED. If the read fails or gives no
// array, the result is empty, and callers treat that as nothing chosen.
std::vector<std::string> selectedPaths(app_control_h reply) {
  std::vector<std::string> paths;
  char** selected = nullptr;
  int length = 0;
  if (app_control_get_extra_data_array(reply, APP_CONTROL_DATA_SELECTED, &selected, &length) !=
          APP_CONTROL_ERROR_NONE ||
      !selected)
    return paths;
  for (int i = 0; i < length; ++i) {
    // Null and empty entries are skipped, but every entry and then the array itself are freed
    // here, as app_control hands the caller copies to free.
    if (selected[i] && *selected[i]) paths.emplace_back(selected[i]);
    free(selected[i]);
  }
  free(selected);
  return paths;
}

}  // namespace

// ---------------------------------------------------------------- toolbar

void CLyMainView::_onToolbarItem(int index, Elm_Object_Item* clicked, Elm_Object_Item* previous) {
  LYLOG_W("index: %d", index);
  // A tab clicked again while it is the current tab closes its panel. Any other tab takes the
  // grid's focus away and opens its own panel; _openPanel closes whatever was open before.
  if (index < ACTION_ROTATE) {
    if (clicked == previous && _pv->currentTab == index) {
      _closeOptionPanel();
      return;
    }
    _focusOutGrid();
    _pv->currentTab = index;
    _openPanel(index);
    return;
  }
  // A second click on replace, effect or remove closes the panel. Rotate is left out so that each
  // press rotates again. While the effect view exists, a repeated effect click returns without
  // closing anything.
  if (clicked == previous && index != ACTION_ROTATE) {
    if (index == ACTION_EFFECT && _pv->controls.find(Base::kEditView).lock()) {
      LYLOG_W("In separate effect view");
      return;
    }
    LYLOG_W("Same item clicked twice");
    _closeOptionPanel();
    return;
  }
  switch (index) {
    case ACTION_ROTATE:
      // Every press turns the photo again: rotation is not a panel.
      _rotateGrid();
      if (CLyGengrid* toolbar = getToolbar()) toolbar->setSelectedItemState(false);
      break;
    case ACTION_REPLACE:
      // The picker starts from a job, after this toolbar callback has returned.
      app_assist::WTimer::addJob([this](void*) { _launchReplacePicker(); }, nullptr, _pv->baseLayout);
      // The picker is no panel: a second press asks for another photo.
      if (CLyGengrid* toolbar = getToolbar()) toolbar->setSelectedItemState(false);
      break;
    case ACTION_EFFECT:
      // The effect view is built on an idler, and the idler's handle is kept in effectIdler.
      _pv->effectIdler = app_assist::WTimer::addIdler(
          [this](void*) {
            _createEditEffectView();
            return false;
          },
          nullptr, _pv->baseLayout);
      break;
    case ACTION_REMOVE:
      // Removal also runs from a job, outside the toolbar's click callback.
      app_assist::WTimer::addJob([this](void*) { _removeGridImage(); }, nullptr, _pv->baseLayout);
      break;
    default:
      break;
  }
}

void CLyMainView::_resetToolbarSelectState() {
  if (CLyGengrid* toolbar = getToolbar()) toolbar->setSelectedItemState(false);
  // With TAB_NONE, the repeat check in _onToolbarItem cannot match, so the next click on any tab
  // opens its panel rather than closing it.
  _pv->currentTab = TAB_NONE;
}

// ---------------------------------------------------------------- panels

void CLyMainView::_closePanelControl(const char* part, const char* hideSignal) {
  // Nothing is done when the part holds no control, so the hide signal is sent only for a panel
  // that is shown. The control is detached after that signal.
  if (!_pv->controls.find(part).lock()) return;
  _emitSignal(hideSignal);
  _pv->controls.detach(_pv->baseLayout, part, true);
}

void CLyMainView::_closeOptionPanel() {
  // When _openPanel calls this with panelOpening set, the toolbar selection and currentTab are
  // left alone, because the caller has just set them for the new tab.
  if (!_pv->panelOpening) _resetToolbarSelectState();
  // A show timer still pending from an earlier _openPanel is cancelled, so its signal cannot fire
  // after this close.
  app_assist::WTimer::cancel(_pv->panelTimer);
  // wasOpen is read before the three detaches below empty those parts.
  const bool wasOpen = _pv->toolbarAtBottom || _pv->controls.find(Base::kGengridOptions).lock() ||
                       _pv->controls.find(Base::kBorderOptions).lock() ||
                       _pv->controls.find(Base::kColorPicker).lock();
  _closePanelControl(Base::kGengridOptions, Base::kGengridHide);
  _closePanelControl(Base::kBorderOptions, Base::kBorderHide);
  _closePanelControl(Base::kColorPicker, Base::kColorPickerHide);
  // The other controls (the edit view) hear it too.
  _pv->controls.notify(CLyEvent(CLyEvent::CLOSE_OPTIONS, CLyEvent::MODE_IMMEDIATE, 0));
  // The toolbar moves back up only when something was open, and not when a new panel is about to
  // open.
  if (wasOpen && !_pv->panelOpening) _moveToolbarBottom(false);
}

void CLyMainView::_openPanel(int tab) {
  // The flag is set only around this close, so the close keeps the toolbar at the bottom and keeps
  // the tab state.
  _pv->panelOpening = true;
  _closeOptionPanel();
  _pv->panelOpening = false;
  // The border tab builds sliders; every other tab builds a gengrid of layouts or ratios.
  if (tab == TAB_BORDER)
    _createBorderOptions();
  else
    _createGengridOptions(tab);

  const char* showEffect = tab == TAB_BORDER ? Base::kBorderShowEffect : Base::kGengridShowEffect;
  // In landscape, the show signal goes out at once, with no toolbar move and no timer.
  if (!isPortrait()) {
    _emitSignal(tab == TAB_BORDER ? Base::kBorderShow : Base::kGengridShow);
    return;
  }
  if (!_pv->toolbarAtBottom) _moveToolbarBottom(true);
  // The timer emits the show effect only if currentTab still equals this tab. If another tab was
  // opened during the delay, the mismatch is logged and nothing is shown.
  _pv->panelTimer = app_assist::WTimer::addTimer(
      kPanelDelay,
      [this, tab, showEffect](void*) {
        if (_pv->currentTab == tab)
          _emitSignal(showEffect);
        else
          LYLOG_W("Diff index: %d - %d", _pv->currentTab, tab);
        return false;
      },
      nullptr, _pv->baseLayout);
}

void CLyMainView::_createGengridOptions(int tab) {
  auto* grid = new (std::nothrow) CLyGengrid();
  if (!grid) {
    LYLOG_E("Failed to create gengrid");
    return;
  }
  const bool portrait = isPortrait();
  int current = 0;
  // Only the ratio grid changes style when the window turns, through its rotate handler. The
  // layout grid uses one style in both orientations.
  if (tab == TAB_RATIO) {
    grid->setItemStyle(portrait ? Style::kLayout3ea : Style::kLayout3eaLand);
    grid->setItemSize(CLyEflHelp::scaledSize(172), CLyEflHelp::scaledSize(166), CLyEflHelp::scaledSize(166),
                      CLyEflHelp::scaledSize(160));
    grid->setRotateHandler([grid](bool landscape) {
      grid->setItemStyle(landscape ? Style::kLayout3eaLand : Style::kLayout3ea);
      return true;
    });
  } else {
    grid->setItemStyle(Style::kLayout);
    grid->setItemSize(CLyEflHelp::scaledSize(172), CLyEflHelp::scaledSize(166), CLyEflHelp::scaledSize(166),
                      CLyEflHelp::scaledSize(160));
  }
  grid->setItemAlign(0.5, 0.5, 0.5, 0.5);
  grid->setPressEffect(true);
  // Setting destroy to false keeps the grid alive. _closeOptionPanel, run from the job, is what
  // detaches it.
  grid->setBackKeyHandler([this](bool* destroy) {
    LYLOG_W("gengrid Back HW button");
    *destroy = false;  // closed from a job, not inside its own key handler
    app_assist::WTimer::addJob([this](void*) { _closeOptionPanel(); }, nullptr, _pv->baseLayout);
  });
  grid->setMoreKeyHandler([](bool* destroy) {
    LYLOG_W("gengrid More HW button");
    *destroy = false;
  });
  // If prepare fails, the grid is destroyed and no panel is attached, so the show signal from
  // _openPanel has no gengrid content.
  if (!grid->prepare(windowObject(), _pv->baseLayout)) {
    LYLOG_E("Failed to create gengrid");
    grid->destroy();
    return;
  }
  // Each item's data carries its row index through intptr_t, and the handler passes that index on
  // with the tab.
  auto handler = [this, tab](Elm_Object_Item* clicked, Elm_Object_Item* previous, void* data) {
    _onOptionItem(tab, (int)(intptr_t)data, clicked, previous);
  };
  if (tab == TAB_RATIO) {
    for (int i = 0; i < 3; ++i) {
      grid->appendItem(kRatioOptions[i].label, kRatioOptions[i].icon, handler, (void*)(intptr_t)i);
      // The preselected row is the one whose ratio equals _pv->ratio. It stays 0 if no row
      // matches.
      if (kRatioOptions[i].ratio == _pv->ratio) current = i;
    }
    _emitSignal(Base::kGengridLandscapeNoScroll);
  } else {
    CLyMultiGridStyleManager& styles = CLyMultiGridStyleManager::getInstance();
    const int count = _pv->srcItemList->count();
    // The layout thumbnails depend on how many cells there are. For example, with 3 items there
    // are getGridLayoutCount(3) entries, and entry i shows the thumbnail for (3, i).
    const int layouts = styles.getGridLayoutCount(count);
    for (int i = 0; i < layouts; ++i) {
      char path[96];
      snprintf(path, sizeof path, "images/layout_2depth/%s",
               styles.getLayoutThumbnailPath(count, i, false).c_str());
      grid->appendItem("", path, handler, (void*)(intptr_t)i);
    }
    current = _pv->layoutStyle;
    // More than four layouts choose the landscape variant that scrolls; four or fewer choose the
    // one that does not.
    _emitSignal(layouts > 4 ? Base::kGengridLandscape : Base::kGengridLandscapeNoScroll);
  }
  _pv->controls.attach(_pv->baseLayout, grid, Base::kGengridOptions, true);
  // After attaching, the row for the current ratio or layout is selected.
  grid->select(grid->getItem(current), true, false);
}

void CLyMainView::_onOptionItem(int tab, int index, Elm_Object_Item* clicked, Elm_Object_Item* previous) {
  // Clicking the already selected option again changes nothing.
  if (clicked == previous) {
    LYLOG_W("Same item clicked twice");
    return;
  }
  // The change is applied from a job, after the gengrid's click callback has finished.
  app_assist::WTimer::addJob(
      [this, tab, index](void*) {
        LYLOG_W("Item clicked");
        _updateGridSettings(tab, index);
      },
      nullptr, _pv->baseLayout);
}

void CLyMainView::_updateGridSettings(int tab, int index) {
  LYLOG_W("Value: %d", index);
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  if (tab == TAB_RATIO) {
    if (index < 0 || index > 2) return;
    const int ratio = kRatioOptions[index].ratio;
    // Choosing the current ratio is a no-op. Otherwise the draw rects are reloaded for the current
    // layout under the new ratio before the grid takes the ratio, and then one undo step is
    // committed.
    if (ratio == _pv->ratio) return;
    _pv->ratio = ratio;
    _updateRatioIcon();
    _loadDrawRects(_pv->layoutStyle);
    grid->setViewRatio(ratio, true);
    _commitEdit();
  } else if (tab == TAB_LAYOUT) {
    // After _setLayoutStyle, the grid is given _pv->layoutStyle rather than index, so the value
    // that _setLayoutStyle stored is the one used.
    if (index == _pv->layoutStyle) return;
    _setLayoutStyle(index, false);
    _updateLayoutIcon();
    grid->setLayoutIndex(_pv->layoutStyle);
    _commitEdit();
  }
}

void CLyMainView::_createBorderOptions() {
  CLyMultiGrid* grid = getMultiGrid();
  auto* sliders = new (std::nothrow) CLySliders();
  // The grid is needed for the sliders' starting values. If either the sliders or the grid is
  // missing, nothing is attached.
  if (!sliders || !grid) {
    LYLOG_E("Failed to create sliders");
    if (sliders) sliders->destroy();
    return;
  }
  sliders->setBackKeyHandler([this](bool* destroy) {
    LYLOG_W("sliders Back HW button");
    *destroy = false;
    app_assist::WTimer::addJob([this](void*) { _closeOptionPanel(); }, nullptr, _pv->baseLayout);
  });
  sliders->setMoreKeyHandler([](bool* destroy) {
    LYLOG_W("sliders More HW button");
    *destroy = false;
  });
  if (!sliders->prepare(windowObject(), _pv->baseLayout)) {
    LYLOG_E("Failed to create sliders");
    sliders->destroy();
    return;
  }
  // Each slider's data is its BORDER_ value, and the value is read from the slider each time its
  // callback runs.
  auto onSlider = [this](Evas_Object* item, void* data) {
    const int index = (int)(intptr_t)data;
    const double value = elm_slider_value_get(item);
    LYLOG_D("index: %d", index);
    LYLOG_D("val: %f", value);
    _updateGridBorder(index, value);
  };
  // The sliders start at the grid's current roundness and margin. If an item is not created, its
  // value is simply not set.
  if (Evas_Object* s = sliders->appendItem("IDS_KARVO_HEADER_ROUNDNESS_M_PHOTO", onSlider,
                                           (void*)(intptr_t)BORDER_ROUNDNESS))
    elm_slider_value_set(s, grid->getRoundnessValue());
  if (Evas_Object* s =
          sliders->appendItem("IDS_KARVO_HEADER_MARGIN_M_PHOTO", onSlider, (void*)(intptr_t)BORDER_MARGIN))
    elm_slider_value_set(s, grid->getMarginValue());
  // The colour item starts with the grid's current background colour.
  sliders->appendItem(
      "IDS_ST_BODY_BG_COLOUR", grid->getBackgroundColor(),
      [this](Evas_Object*, void*) {
        // Opened from a job: the colour button's layout signal is still being delivered.
        app_assist::WTimer::addJob([this](void*) { _createColorSelector(); }, nullptr, _pv->baseLayout);
      },
      (void*)(intptr_t)BORDER_COLOR);
  _pv->controls.attach(_pv->baseLayout, sliders, Base::kBorderOptions, true);
}

void CLyMainView::_updateGridBorder(int index, double value) {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  // A slider moving on is one step.
  if (index == BORDER_ROUNDNESS) {
    grid->setBorderRoundnessValue(value);
    _commitEdit("roundness");
  } else if (index == BORDER_MARGIN) {
    grid->setBorderMarginValue(value);
    _commitEdit("margin");
  }
}

void CLyMainView::_createColorSelector() {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  // The background colour is held in a CLyRectangle whose x, y, w and h carry r, g, b and a, as
  // _updateGridBg builds it. The selector therefore starts on the current colour.
  const CLyRectangle& bg = grid->getBackgroundColor();
  auto* selector = new (std::nothrow) CLyColorSelector(bg.x, bg.y, bg.w, bg.h);
  if (!selector) {
    LYLOG_E("Failed to create selector");
    return;
  }
  // Each palette choice sets the background and commits an undo step.
  selector->setPaletteHandler([this](int r, int g, int b, int a) { _updateGridBg(r, g, b, a); });
  selector->setBackKeyHandler([this](bool* destroy) {
    LYLOG_W("Color picker Back HW button");
    *destroy = false;
    // The back key brings the border sliders back from an idler, not from inside this key handler.
    app_assist::WTimer::addIdler(
        [this](void*) {
          _restoreBorderOptionsForColorPicker();
          return false;
        },
        nullptr, _pv->baseLayout);
  });
  selector->setMoreKeyHandler([](bool* destroy) {
    LYLOG_W("Color picker More HW button");
    *destroy = false;
  });
  // The sliders step aside while the colour is chosen.
  _closePanelControl(Base::kBorderOptions, Base::kBorderHide);
  // The picker is shown at once, without the toolbar delay used by _openPanel.
  _pv->controls.attach(_pv->baseLayout, selector, Base::kColorPicker, true);
  _emitSignal(Base::kColorPickerShow);
}

void CLyMainView::_updateGridBg(int r, int g, int b, int a) {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  grid->setBackgroundColor(CLyRectangle(r, g, b, a));
  _commitEdit();
}

void CLyMainView::_restoreBorderOptionsForColorPicker() {
  LYLOG_W("Show border popup again");
  // This reverses _createColorSelector: the picker is hidden, and new sliders are built that read
  // the grid's current values. They are shown without delay.
  _closePanelControl(Base::kColorPicker, Base::kColorPickerHide);
  _createBorderOptions();
  _emitSignal(Base::kBorderShow);
}

// ---------------------------------------------------------------- photos from the picker

// A picker answer for a view that is gone must find nothing.
CLyMainView* CLyMainView::sPickerOwner = nullptr;

void CLyMainView::_launchPicker(int maxCount) {
  app_control_h request = CLyUtil::createPickImagesRequest(maxCount);
  if (!request) return;
  // Only the view that launched last is the owner. A reply whose data is not the current owner is
  // ignored.
  sPickerOwner = this;
  CLyAppControlLauncher::getInstance()->sendLaunchRequest(
      request,
      [](app_control_h, app_control_h reply, app_control_result_e, void* data) {
        auto* view = static_cast<CLyMainView*>(data);
        if (!view || view != sPickerOwner) return;
        // The result code is not read; a failed pick yields no paths, and _addGridImages returns
        // on an empty list.
        view->_addGridImages(selectedPaths(reply));
      },
      this, getEvasObj(), kPickerFreeze);
}

void CLyMainView::_launchReplacePicker() {
  app_control_h request = CLyUtil::createPickImageRequest();
  if (!request) return;
  sPickerOwner = this;
  CLyAppControlLauncher::getInstance()->sendLaunchRequest(
      request,
      [](app_control_h, app_control_h reply, app_control_result_e, void* data) {
        auto* view = static_cast<CLyMainView*>(data);
        if (!view || view != sPickerOwner) return;
        std::vector<std::string> paths = selectedPaths(reply);
        // Only the first chosen path is used.
        if (!paths.empty()) view->_replaceGridImage(paths.front());
      },
      this, getEvasObj(), kPickerFreeze);
}

void CLyMainView::_addGridImages(const std::vector<std::string>& picked) {
  // Picks that arrive while photos are decoding are dropped.
  if (picked.empty() || _pv->decoding) return;
  CLyMultiGrid* grid = getMultiGrid();
  if (grid) grid->clearSelection();
  const int cellsBefore = _pv->srcItemList->count();
  // The picker is limited to the free cells; a longer answer is cut, never
  // left half-added.
  // Empty cells of a collage brought back from its state take photos too.
  const size_t photos = std::count_if(_pv->imagePaths.begin(), _pv->imagePaths.end(),
                                      [](const std::string& p) { return !p.empty(); });
  // For example, with 4 photos and 3 picked, free is 2 and only the first two picks are kept, with
  // a warning logged.
  size_t free = kMaxImages - std::min(photos, (size_t)kMaxImages);
  if (picked.size() > free)
    LYLOG_W("Larger than max count[%d]", (int)(_pv->imagePaths.size() + picked.size()));
  std::vector<std::string> paths(picked.begin(), picked.begin() + std::min(free, picked.size()));
  if (paths.empty()) return;

  size_t next = 0;
  // With a single path there are two cells, one of them fake. If both were fake, the later one
  // wins. The path is put in front when the empty cell is the first cell, so imagePaths follows
  // cell order, and only the first pick is used here.
  if (_pv->imagePaths.size() == 1) {
    // One photo and an empty cell: the first pick fills the empty cell.
    int empty = -1;
    for (int i = 0; i < 2; ++i) {
      CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
      if (item && item->isFake()) empty = i;
    }
    if (empty < 0) {
      LYLOG_E("Item fake status checking failure");
    } else {
      CLyMultiGridSrcItem* item = _pv->srcItemList->get(empty);
      item->setFake(false);
      item->setPath(paths[0]);
      _pv->imagePaths.insert(empty == 0 ? _pv->imagePaths.begin() : _pv->imagePaths.end(), paths[0]);
      next = 1;
    }
  } else {
    // The first picks fill the empty cells, in cell order.
    for (int i = 0; i < _pv->srcItemList->count() && next < paths.size(); ++i) {
      CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
      if (!item || !item->isFake() || i >= (int)_pv->imagePaths.size()) continue;
      item->setFake(false);
      item->setPath(paths[next]);
      _pv->imagePaths[i] = paths[next++];
    }
  }
  for (; next < paths.size(); ++next) {
    // Remaining picks become new cells. If an allocation fails, the loop stops and later picks are
    // dropped.
    auto* item = new (std::nothrow) CLyMultiGridSrcItem(paths[next], false);
    if (!item) {
      LYLOG_E("Failed to create item");
      break;
    }
    _pv->srcItemList->add(item);
    _pv->imagePaths.push_back(paths[next]);
  }
  _pv->imageCount = _pv->srcItemList->count();
  if (grid) grid->setSingleImageMode(_pv->imagePaths.size() == 1 || _hasEmptyCell());
  // Filling empty cells keeps the cells as they are (dividers dragged).
  _setLayoutStyle(_pv->layoutStyle, _pv->imageCount == 2 || _pv->imageCount == cellsBefore);
  _updateButtonsStatus(false);
  _updateLayoutIcon();
  // The mode is set before decoding starts, so the decode of the added photos is treated as an
  // addition.
  _pv->decodeMode = DECODE_ADDED;
  _decodeAddedImages();
}

void CLyMainView::_replaceGridImage(const std::string& path) {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  const int index = grid->getCurrentIndex();
  CLyMultiGridSrcItem* item = _pv->srcItemList->get(index);
  // A missing cell, an index outside imagePaths, or a decode in progress leaves everything
  // unchanged.
  if (index < 0 || !item || index >= (int)_pv->imagePaths.size() || _pv->decoding) {
    LYLOG_E("Invalid index[%d]", index);
    return;
  }
  // The old path is kept in previousPath, and only this cell is decoded in DECODE_REPLACED mode.
  _pv->previousPath = _pv->imagePaths[index];
  _pv->imagePaths[index] = path;
  item->setPath(path);
  _pv->decodeMode = DECODE_REPLACED;
  _startDecoding({index});
  CLyLogManager::getInstance()->insertLog(LY_LOG_FEATURE_REPLACE_OR_EFFECT, LY_LOG_EXTRA_REPLACE, nullptr);
}

void CLyMainView::_removeGridImage() {
  const int paths = (int)_pv->imagePaths.size();
  // The collage keeps at least one photo, so fewer than two paths refuse removal.
  if (paths < 2) {
    LYLOG_W("Less than min count[%d]", paths);
    return;
  }
  CLyMultiGrid* grid = getMultiGrid();
  const int index = grid ? grid->getCurrentIndex() : -1;
  if (index < 0 || index >= paths || _pv->decoding) {
    LYLOG_E("Invalid item index");
    return;
  }
  LYLOG_W("Remove item[%d]", index);
  grid->clearSelection();
  // The removed photo may come back by undo.
  if (CLyMultiGridSrcItem* removed = _pv->srcItemList->get(index))
    _keepPhoto(removed->getPath(), removed->getEdits(), removed->takeBitmap());
  _pv->imagePaths.erase(_pv->imagePaths.begin() + index);
  // When one path remains, the item stays as a fake cell with an empty path and no pixels, so two
  // cells remain. Otherwise the item is removed from the list.
  if (_pv->imagePaths.size() == 1) {
    // Two cells stay: the removed one is empty, inviting a new photo.
    CLyMultiGridSrcItem* item = _pv->srcItemList->get(index);
    item->release();
    item->setFake(true);
    item->setPath(std::string());
  } else {
    _pv->srcItemList->remove(index, true);
  }
  _pv->imageCount = _pv->srcItemList->count();
  grid->setSingleImageMode(_pv->imagePaths.size() == 1);
  _setLayoutStyle(_pv->layoutStyle, false);
  _updateButtonsStatus(false);
  _updateLayoutIcon();
  // The grid is redrawn and told of the change, and the removal becomes one undo step.
  grid->refresh();
  grid->notifyChanged(true);
  _commitEdit();
}

void CLyMainView::_rotateGrid() {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  // Without a photo to turn the collage stays unchanged.
  const int index = grid->getCurrentIndex();
  // Without a focused cell holding a path, nothing rotates and nothing is committed.
  if (index < 0 || index >= (int)_pv->imagePaths.size()) {
    LYLOG_E("Invalid item index[%d]", index);
    return;
  }
  CLyMultiGridSrcItem* item = _pv->srcItemList->get(index);
  // Kept so that the photo can be rebuilt from its file (a saved state, undo).
  if (item && item->getBitmap()) item->addEdit(CLyCellEdit::rotation());
  grid->rotate();
  _commitEdit();
}

void CLyMainView::_createEditEffectView() {
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid) {
    LYLOG_E("Invalid grid object");
    return;
  }
  const int index = grid->getCurrentIndex();
  if (index < 0 || index >= (int)_pv->imagePaths.size()) {
    LYLOG_E("Invalid item index[%d]", index);
    return;
  }
  auto* view = new (std::nothrow) CLyEditEffectView(this);
  if (!view) {
    LYLOG_E("Failed to create effectView");
    return;
  }
  // The path is copied now. The apply handler passes it on, so the result is dropped if the cell
  // has taken another photo since.
  const std::string path = _pv->imagePaths[index];
  view->setMoreKeyHandler([](bool* destroy) {
    LYLOG_W("effectView More HW button");
    *destroy = false;
  });
  // Cancel, Apply and the back key all end here; the view goes from a job,
  // outside the button or key callback that is still running in it.
  view->setCancelHandler([this](bool* destroy) {
    LYLOG_W("effectView Back HW button");
    *destroy = false;
    app_assist::WTimer::addJob(
        [this](void*) {
          _pv->controls.detach(_pv->baseLayout, Base::kEditView, true);
          _resetToolbarSelectState();
        },
        nullptr, _pv->baseLayout);
  });
  // The view stays alive while it calls its own handler.
  view->setApplyHandler([this, index, path, view](Bitmap* bitmap) {
    const IeEffect* effect = IE_Engine_Effect_Get(view->getSelectedEffect());
    // When the engine returns no effect for the selected one, the effect number is -1. The
    // strength is taken from the view.
    const CLyCellEdit edit = CLyCellEdit::effectOf(effect ? effect->effectNumber : -1, view->getStrength());
    _updateGridImageBitmap(bitmap, index, path, edit);
  });
  view->setShapeQueryHandler(
      [this, index](CLyFloatRectangle& drawRect, CLyRectangle& imageRect, double& radius) {
        if (!getMultiGrid()) {
          LYLOG_E("Failed to get multiGrid");
          return false;
        }
        // The query fails rather than reading a draw rect past the list's end.
        if (index >= _pv->drawRectList->getCount()) {
          LYLOG_E("Failed to get drawRect");
          return false;
        }
        CLyMultiGridSrcItem* item = _pv->srcItemList->get(index);
        const CLyRectangle* crop = item ? item->getSrcRect() : nullptr;
        if (!crop) {
          LYLOG_E("Failed to get srcItem");
          return false;
        }
        drawRect = _pv->drawRectList->get(index);
        // The crop is kept as left, top, right, bottom.
        imageRect = CLyRectangle(crop->x, crop->y, crop->w - crop->x, crop->h - crop->y);
        radius = _pv->drawRectList->getRoundness();
        return true;
      });
  // The view works on a clone of the cell's bitmap. If no clone is made, the view is destroyed
  // before being attached.
  Bitmap* copy = grid->clone(index);
  if (!copy) {
    LYLOG_E("Failed to create effectView");
    view->destroy();
    return;
  }
  view->setBitmap(copy);
  view->setFilePath(path);
  if (!view->prepare(windowObject(), _pv->baseLayout)) {
    view->destroy();
    // If prepare fails, the toolbar selection is reset as well, since no view will ever reset it.
    _resetToolbarSelectState();
    return;
  }
  // While attached as kEditView, the view stops the screen's keys in _keysActive and turns a
  // repeated effect click into a no-op.
  _pv->controls.attach(_pv->baseLayout, view, Base::kEditView, true);
}

// The photo with its effect goes back into its cell, which keeps its crop;
// it is dropped when the cell no longer holds the photo that was edited.
void CLyMainView::_updateGridImageBitmap(Bitmap* bitmap, int index, const std::string& path,
                                         const CLyCellEdit& edit) {
  CLyMultiGrid* grid = getMultiGrid();
  CLyMultiGridSrcItem* item = _pv->srcItemList->get(index);
  // This method owns bitmap. It is deleted on every rejected case, and otherwise passed to the
  // grid.
  if (!grid || !bitmap || !item || !item->getBitmap() || index >= (int)_pv->imagePaths.size() ||
      _pv->imagePaths[index] != path) {
    LYLOG_E("Invalid item index[%d]", index);
    delete bitmap;
    return;
  }
  LYLOG_W("effectView Update image bitmap");

  // The photo before the effect may come back by undo: its pixels move
  // into a bitmap of their own (the cell keeps its size, and so its crop).
  Bitmap* current = item->getBitmap();
  // The edits are copied before addEdit, so the kept photo carries the list as it was before the
  // effect.
  const std::vector<CLyCellEdit> before = item->getEdits();
  Bitmap* previous = new (std::nothrow) Bitmap;
  if (previous) {
    // The old pixel buffer moves into previous. current keeps its width, height and format with no
    // pixels, so the cell's size and crop stay. If previous cannot be allocated, current is
    // untouched and null is kept.
    const int w = current->getWidth(), h = current->getHeight(), format = current->getFormat();
    previous->adopt(current->release(), w, h, format);
    current->adopt(nullptr, w, h, format);
  }
  item->addEdit(edit);
  // The grid takes the new bitmap for this cell and is told of the change before the old photo is
  // kept and the step is committed.
  grid->updateBitmap(bitmap, index, true);
  grid->notifyChanged(true);
  // Only now: the cell's old surface wrapped those pixels until the update.
  _keepPhoto(path, before, previous);
  _commitEdit();
}
