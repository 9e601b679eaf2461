// Edits of the collage that come without a pointer (the keyboard, the more
// menu's swap, undo and redo): the same model changes and redraws as the
// touch code makes, without its gestures and animations.

#include <Elementary.h>

#include <new>
#include <utility>

#include "codec/Bitmap.h"
#include "common/CLyCairoCanvas.h"
#include "control/CLyFocusBox.h"
#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridImpl.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"

namespace {

bool holdsPhoto(CLyMultiGridSrcItemList* items, int index) {
  CLyMultiGridSrcItem* item = items ? items->get(index) : nullptr;
  return item && !item->isFake() && item->getBitmap() && item->getSrcRect();
}

}  // namespace

void CLyMultiGrid::setEditDoneCallback(EditDoneCallback cb) {
  if (_pImpl) _pImpl->editDoneCb = std::move(cb);
}

void CLyMultiGrid::__markEdited() {
  _pImpl->gestureEdited = true;
}

void CLyMultiGrid::__finishEdit() {
  if (!_pImpl || !_pImpl->gestureEdited) return;
  // A swapped photo settles into its cell only when its animations end.
  const _CLyMultiGridTouchState* ts = _pImpl->touch;
  if (_pImpl->mode == LY_MULTIGRID_MODE_DROPPING || (ts && (ts->zoomInTransit || ts->moveBackTransit)))
    return;
  _pImpl->gestureEdited = false;
  if (_pImpl->editDoneCb) _pImpl->editDoneCb();
}

bool CLyMultiGrid::selectCell(int index) {
  if (!_pImpl || !holdsPhoto(_pImpl->srcItemList, index) || _pImpl->mode != LY_MULTIGRID_MODE_IDLE)
    return false;
  _pImpl->previousIndex = _pImpl->currentIndex;
  _pImpl->currentIndex = index;
  __updateFocusRect();
  __notifyMainView();
  return true;
}

bool CLyMultiGrid::swapCells(int from, int to) {
  // Not while a photo is panned, lifted or flying back (a finger just
  // pressed, as on the cell chosen to swap with, is fine).
  const int mode = _pImpl ? _pImpl->mode : LY_MULTIGRID_MODE_IDLE;
  if (!_pImpl || from == to || !holdsPhoto(_pImpl->srcItemList, from) ||
      !holdsPhoto(_pImpl->srcItemList, to) ||
      (mode != LY_MULTIGRID_MODE_IDLE && mode != LY_MULTIGRID_MODE_PRESSED))
    return false;
  if (!_pImpl->srcItemList->swap(from, to)) return false;
  // A surface wraps its item's bitmap, so it moves with the item.
  if ((size_t)std::max(from, to) < _pImpl->surfaces.size())
    std::swap(_pImpl->surfaces[from], _pImpl->surfaces[to]);
  if (_pImpl->swapCb) _pImpl->swapCb(from, to);
  __fitCrop(from);
  __fitCrop(to);
  __updateImage(from, __cellRect(from), false);
  __updateImage(to, __cellRect(to), false);
  if (_pImpl->currentIndex == from || _pImpl->currentIndex == to) {
    _pImpl->previousIndex = _pImpl->currentIndex;
    _pImpl->currentIndex = to;
    __updateFocusRect();
  }
  notifyChanged(true);
  return true;
}

bool CLyMultiGrid::zoomCell(int index, float distance) {
  if (!_pImpl || !holdsPhoto(_pImpl->srcItemList, index)) return false;
  if (!_pImpl->srcItemList->pinchZoom(index, distance)) return false;
  __fitCrop(index);
  __updateImage(index, __cellRect(index), false);
  notifyChanged(true);
  return true;
}

bool CLyMultiGrid::panCell(int index, int dx, int dy) {
  if (!_pImpl || !holdsPhoto(_pImpl->srcItemList, index)) return false;
  if (!_pImpl->srcItemList->get(index)->pan(dx, dy)) return false;
  __updateImage(index, __cellRect(index), false);
  notifyChanged(true);
  return true;
}

void CLyMultiGrid::restoreBorder(double margin, double roundness, const CLyRectangle& color) {
  if (!_pImpl) return;
  _pImpl->marginValue = margin;
  _pImpl->roundnessValue = roundness;
  if (_pImpl->drawRectList) {
    _pImpl->drawRectList->setSpacingStep((int)margin);
    _pImpl->drawRectList->setRoundStep((int)roundness);
  }
  _pImpl->bgColor = color;
  if (_pImpl->bgObj) {
    // evas colours are premultiplied by alpha
    evas_object_color_set(_pImpl->bgObj, color.x * color.h / 255, color.y * color.h / 255,
                          color.w * color.h / 255, color.h);
    _pImpl->bgColorApplied = true;
  }
}

void CLyMultiGrid::redrawAll() {
  if (!_pImpl) return;
  __abortPressEffect();
  // The collage area follows the ratio; the crops are kept as they are.
  setViewSize(_pImpl->ratio, _pImpl->viewWidth, _pImpl->viewHeight);
  const CLyRectangle* roi = _pImpl->bgDrawRoi;
  if (roi && _pImpl->bgObj) {
    evas_object_move(_pImpl->bgObj, roi->x, roi->y);
    evas_object_resize(_pImpl->bgObj, roi->w, roi->h);
  }
  if (roi && _pImpl->canvas) _pImpl->canvas->setGeometry(*roi);
  __resizeFocusBox();
  __destroySurfaces();
  __createSurfaces();
  __forgetDrawnPixels();
  __updateGridImages();
  if (__isValidItemIndex(_pImpl->currentIndex))
    __updateFocusRect();
  else
    __destroyFocusRect();
}

Evas_Object* CLyMultiGrid::getCanvasObject() const {
  return _pImpl ? _pImpl->canvasImage : nullptr;
}
