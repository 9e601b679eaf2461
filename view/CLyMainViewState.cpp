// The collage's edit state: taken from the screen as a plain value, and put
// back on it. Photos that are already on the screen with the same edits keep
// their bitmaps; the others are decoded again and their edits replayed, so
// that a state saved in a collage comes back from the original photos.

#include <algorithm>
#include <cmath>
#include <new>

#include "codec/Bitmap.h"
#include "common/CLyRectangle.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "model/CLyUndoHistory.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/core/CLyLog.h"
#include "view/CLyCellRestore.h"
#include "view/CLyMainView.h"
#include "view/CLyMainViewImpl.h"

namespace {

// The view's paths: one per cell, "" for an empty one; a lone photo with its
// empty second cell keeps the one-path form the rest of the view knows.
std::vector<std::string> pathsOfCells(const CLyMultiGridSrcItemList* items) {
  std::vector<std::string> all, photos;
  for (int i = 0; i < items->count(); i++) {
    const CLyMultiGridSrcItem* item = items->get(i);
    const std::string path = item && !item->isFake() ? item->getPath() : std::string();
    all.push_back(path);
    if (!path.empty()) photos.push_back(path);
  }
  return items->count() == 2 && photos.size() == 1 ? photos : all;
}

}  // namespace

CLyCollageState CLyMainView::captureState() const {
  CLyCollageState state;
  const CLyMultiGridSrcItemList* items = _pv->srcItemList;
  const CLyMultiGridDrawRectList* rects = _pv->drawRectList;
  state.imageCount = items ? items->count() : 0;
  state.layout = _pv->layoutStyle;
  state.ratio = _pv->ratio;
  if (CLyMultiGrid* grid = getMultiGrid()) {
    // A slider never moved reads below 0 (unset); it draws as 0.
    state.margin = std::max(0.0, grid->getMarginValue());
    state.roundness = std::max(0.0, grid->getRoundnessValue());
    const CLyRectangle& bg = grid->getBackgroundColor();
    state.red = bg.x;
    state.green = bg.y;
    state.blue = bg.w;
    state.alpha = bg.h;
    state.ratio = grid->getRatio();
  }
  for (int i = 0; items && i < items->count(); i++) {
    const CLyMultiGridSrcItem* item = items->get(i);
    CLyCellState cell;
    if (const CLyFloatRectangle* r = rects ? rects->getItem(i) : nullptr) {
      cell.left = r->x1;
      cell.top = r->y1;
      cell.right = r->x2;
      cell.bottom = r->y2;
    }
    if (item && !item->isFake()) {
      cell.path = item->getPath();
      cell.edits = item->getEdits();
      const CLyRectangle* crop = item->getSrcRect();
      if (item->getBitmap() && crop && crop->w > crop->x && crop->h > crop->y) {
        cell.hasCrop = true;
        cell.photoWidth = item->getWidth();
        cell.photoHeight = item->getHeight();
        cell.cropLeft = crop->x;
        cell.cropTop = crop->y;
        cell.cropRight = crop->w;
        cell.cropBottom = crop->h;
      }
    }
    state.cells.push_back(cell);
  }
  return state;
}

void CLyMainView::setStateAppliedCallback(std::function<void(int emptied)> callback) {
  _pv->stateApplied = std::move(callback);
}

bool CLyMainView::applyState(const CLyCollageState& state) {
  return _applyState(state, 0);
}

bool CLyMainView::_applyState(const CLyCollageState& state, int missing) {
  std::string why;
  if (!state.validate(&why)) {
    LYLOG_E("Invalid state: %s", why.c_str());
    return false;
  }
  CLyMultiGrid* grid = getMultiGrid();
  if (!grid || !_pv->srcItemList || !_pv->drawRectList) {
    LYLOG_E("Invalid grid object");
    return false;
  }
  if (_pv->decoding) {
    LYLOG_W("Photos are decoding");
    return false;
  }
  const int count = (int)state.cells.size();
  if (state.layout >= CLyMultiGridStyleManager::getInstance().getGridLayoutCount(count)) {
    LYLOG_E("Invalid layout style[%d]", state.layout);
    return false;
  }

  // Plan first: every allocation is made before the screen changes.
  std::vector<CLyMultiGridSrcItem*> old;
  for (int i = 0; i < _pv->srcItemList->count(); i++) old.push_back(_pv->srcItemList->get(i));
  std::vector<bool> taken(old.size(), false);
  std::vector<CLyMultiGridSrcItem*> items(count, nullptr);
  std::vector<CLyFloatRectangle*> rects;
  // Quarter turns (counter-clockwise) still to make on a photo found with
  // fewer or more turns than the state has.
  std::vector<int> turns(count, 0);
  bool ok = true;
  auto usable = [&](size_t j, const CLyCellState& cell) {
    return !taken[j] && old[j] && !old[j]->isFake() && old[j]->getBitmap() && old[j]->getPath() == cell.path;
  };
  // A photo on the screen with the same edits first, then one that differs
  // by turns only (a turn is made again at once; an effect is not).
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0; i < count; i++) {
      const CLyCellState& cell = state.cells[i];
      for (size_t j = 0; !cell.isEmpty() && !items[i] && j < old.size(); j++) {
        if (!usable(j, cell)) continue;
        if (pass == 0 && old[j]->getEdits() != cell.edits) continue;
        if (pass == 1 && !CLyUndoHistory::differByTurns(old[j]->getEdits(), cell.edits, turns[i])) continue;
        taken[j] = true;
        items[i] = old[j];
      }
    }
  }
  std::vector<bool> created(count, false);
  for (int i = 0; i < count; i++) {
    const CLyCellState& cell = state.cells[i];
    if (!items[i]) {
      items[i] = new (std::nothrow) CLyMultiGridSrcItem(cell.path, cell.isEmpty());
      created[i] = true;
    }
    auto* rect = new (std::nothrow) CLyFloatRectangle(cell.left, cell.top, cell.right, cell.bottom);
    rects.push_back(rect);
    if (!items[i] || !rect) ok = false;
  }
  if (!ok) {
    LYLOG_E("Failed to create item");
    for (size_t i = 0; i < items.size(); i++) {
      if (created[i]) delete items[i];
      delete rects[i];
    }
    return false;
  }

  grid->clearSelection();
  _updateButtonsStatus(false);
  _pv->srcItemList->clear(false);
  // A photo the state needs may come back from the undo history instead of its file.
  for (int i = 0; i < count; i++) {
    const CLyCellState& cell = state.cells[i];
    if (!created[i] || cell.isEmpty()) continue;
    if (Bitmap* kept = _takeKeptBitmap(cell.path, cell.edits, turns[i])) items[i]->setBitmap(kept, true);
  }
  bool decode = false;
  for (int i = 0; i < count; i++) {
    // Code 3 turns counter-clockwise as the rotate button does; 2 half; 1 back.
    static const int kTurnCodes[4] = {0, 3, 2, 1};
    if (turns[i] && items[i]->getBitmap()) items[i]->rotate(kTurnCodes[turns[i]]);
    items[i]->setEdits(state.cells[i].edits);
    items[i]->setChecked(false);
    _pv->srcItemList->add(items[i]);
    if (!items[i]->isFake() && !items[i]->getBitmap()) decode = true;
  }
  _pv->imagePaths = pathsOfCells(_pv->srcItemList);
  _pv->imageCount = count;
  _pv->ratio = state.ratio;
  _pv->layoutStyle = state.layout;
  _pv->drawRectList->setStyleIndex(state.layout);
  _pv->drawRectList->clear(true);
  for (CLyFloatRectangle* rect : rects)
    if (!_pv->drawRectList->addItem(rect)) delete rect;
  grid->setSingleImageMode(_hasEmptyCell());
  // Drawn once, when the crops are in (_finishApplyState).
  grid->restoreBorder(state.margin, state.roundness,
                      CLyRectangle(state.red, state.green, state.blue, state.alpha));
  grid->setViewRatio(state.ratio, false);
  // The control's surfaces wrap the old items' pixels: they are made anew
  // from the new items before any old item goes.
  grid->redrawAll();
  // A photo that leaves the screen may be kept for undo and redo.
  for (size_t j = 0; j < old.size(); j++) {
    if (taken[j] || !old[j]) continue;
    _keepPhoto(old[j]->getPath(), old[j]->getEdits(), old[j]->takeBitmap());
    delete old[j];
  }
  _updateLayoutIcon();
  _updateRatioIcon();

  _pv->restoring.reset(new (std::nothrow) CLyCollageState(state));
  _pv->restoreMissing = missing;
  if (decode) {
    _pv->decodeMode = DECODE_RESTORE;
    _decodeAddedImages();
    // Nothing could start: the batch is over already.
    if (_pv->decoding) return true;
    _pv->decodeMode = DECODE_INITIAL;
  }
  _finishApplyState();
  return true;
}

// A photo decoded for a state gets its edits again, in their order.
void CLyMainView::_replayEdits(CLyMultiGridSrcItem* item) {
  lyReplayCellEdits(item);
}

// Every photo is in: the crops (scaled when a photo decoded at another size)
// and a full redraw.
void CLyMainView::_finishApplyState() {
  std::unique_ptr<CLyCollageState> state(std::move(_pv->restoring));
  int emptied = 0;
  for (int i = 0; state && i < _pv->srcItemList->count() && i < (int)state->cells.size(); i++) {
    CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
    const CLyCellState& cell = state->cells[i];
    if (!cell.isEmpty() && (!item || item->isFake() || !item->getBitmap())) emptied++;
    lyApplyCellCrop(item, cell);
  }
  _pv->imagePaths = pathsOfCells(_pv->srcItemList);
  // The crops are drawn as they are: fitting them to their cells again
  // could move them by a pixel.
  if (CLyMultiGrid* grid = getMultiGrid()) {
    grid->setSingleImageMode(_pv->imagePaths.size() == 1 || _hasEmptyCell());
    grid->redrawAll();
    grid->notifyChanged(true);
  }
  _pv->redrawPending = false;
  emptied += _pv->restoreMissing;
  _pv->restoreMissing = 0;
  if (emptied > 0) _notify("IDS_PICTAVO_TPOP_COLLAGE_PHOTOS_MISSING");
  _onStateApplied();
  if (_pv->stateApplied) _pv->stateApplied(emptied);
}

bool CLyMainView::_hasEmptyCell() const {
  for (int i = 0; _pv->srcItemList && i < _pv->srcItemList->count(); i++) {
    const CLyMultiGridSrcItem* item = _pv->srcItemList->get(i);
    if (item && item->isFake()) return true;
  }
  return false;
}
