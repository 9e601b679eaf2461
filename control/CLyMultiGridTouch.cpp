// Touch interaction of the collage control: selection, pan, pinch, the
// long-press drag that swaps two photos, the handler drag of the focus box
// and the press effect of placeholder cells. Everything runs on the main
// loop; the gesture control feeds __processGestureEvent.

#include <Elementary.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "animation/CLyPressAnimation.h"
#include "app-assist/WTimer.h"
#include "codec/Bitmap.h"
#include "common/CLyCairoCanvas.h"
#include "common/CLyEflHelp.h"
#include "common/CLyUtil.h"
#include "control/CLyFocusBox.h"
#include "control/CLyGesture.h"
#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridImpl.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "model/style/CLyGridHandlerInfo.h"
#include "model/style/CLyGridImageInfo.h"
#include "model/style/CLyGridImageLayoutInfo.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/core/CLyLog.h"

using app_assist::WTimer;

namespace {

// Layout part that holds the hover image; the focus box is created over that image.
const char* const kHoverPart = "elm.swallow.hover";
// Length, in seconds, of both the move-back transit and the zoom-in transit.
const double kTransitSeconds = 1.0;
// Start scale of the zoom-in transit, which grows the swapped-in photo from 0.4 to 1.0 of its
// cell.
const double kZoomInFrom = 0.4;
// Smallest change in the gesture's zoom that is applied. A smaller step returns without moving
// `lastZoom`, so small steps add up: with last 1.000, a zoom of 1.005 is skipped, and a later
// 1.012 applies a delta of 0.012.
const float kPinchTolerance = 0.01f;
// Compared only after `scaled` converts it to screen pixels.
const int kPanTolerance = 10;  // design pixels

int scaled(double size) {
  return CLyEflHelp::scaledSize(size);
}

}  // namespace

namespace {

// Null when there is no impl, or when the touch state was never made (save mode).
_CLyMultiGridTouchState* touchState(_CLyMultiGridImpl* impl) {
  return impl ? impl->touch : nullptr;
}

// Takes the pointer by reference and nulls it, so calling it again on the same field does nothing.
void deleteObject(Evas_Object*& obj) {
  if (obj) evas_object_del(obj);
  obj = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- callbacks

void CLyMultiGrid::setMouseDownCallback(MouseDownCallback cb) {
  // Each setter moves the function into the impl and does nothing without an impl. Every call site
  // checks for an empty function, so an unset callback is simply not called.
  if (_pImpl) _pImpl->mouseDownCb = std::move(cb);
}
void CLyMultiGrid::setSelectionCallback(SelectionCallback cb) {
  if (_pImpl) _pImpl->selectionCb = std::move(cb);
}
void CLyMultiGrid::setChangeCallback(ChangeCallback cb) {
  if (_pImpl) _pImpl->changeCb = std::move(cb);
}
void CLyMultiGrid::setAddPictureCallback(AddPictureCallback cb) {
  if (_pImpl) _pImpl->addPictureCb = std::move(cb);
}
void CLyMultiGrid::setSwapCallback(SwapCallback cb) {
  if (_pImpl) _pImpl->swapCb = std::move(cb);
}

int CLyMultiGrid::getInteractionMode() const {
  // IDLE when the control has no impl.
  return _pImpl ? _pImpl->mode : LY_MULTIGRID_MODE_IDLE;
}

CLyFocusBox* CLyMultiGrid::getFocusBox() const {
  return _pImpl ? _pImpl->focusBox : nullptr;
}

// ---------------------------------------------------------------- set-up

void CLyMultiGrid::__setupTouch() {
  // A second call, or a call before the impl exists, returns early. The state must exist before
  // `__createHover`, which stores the hover image in it.
  if (!_pImpl || _pImpl->touch) return;
  auto* state = new (std::nothrow) _CLyMultiGridTouchState;
  if (!state) {
    LYLOG_E("Failed to create touch state");
    return;
  }
  _pImpl->touch = state;
  __createHover();
}

void CLyMultiGrid::__createHover() {
  _CLyMultiGridTouchState* state = touchState(_pImpl);
  if (!state || !_pImpl->layout) return;
  // The hover image passes events through, so touches still reach the collage's own objects under
  // it.
  Evas_Object* swallow = evas_object_image_filled_add(evas_object_evas_get(_pImpl->layout));
  evas_object_pass_events_set(swallow, EINA_TRUE);
  elm_object_part_content_set(_pImpl->layout, kHoverPart, swallow);
  state->hoverSwallow = swallow;

  // When the focus box cannot be made, the hover image stays but `focusBox` remains null and the
  // geometry callbacks are not added; later code checks `focusBox` before using it.
  CLyFocusBox* box = new (std::nothrow) CLyFocusBox;
  if (!box || !box->create(_pImpl->layout, swallow)) {
    LYLOG_E("Failed to create focusBox");
    delete box;
    return;
  }
  _pImpl->focusBox = box;
  // `handlerPressState` becomes 1 while a handle is held and 2 once it is released;
  // `__processGestureEvent` swallows gesture events while it is not 0.
  box->setPressCallback([this](bool pressed) {
    _pImpl->handlerPressState = pressed ? 1 : 2;
    LYLOG_D("In focus pot: %d", _pImpl->handlerPressState);
    // The release is still on its way to the collage's own objects (the
    // gesture layer sees it after the handler): redrawing them from inside
    // its delivery loses it, and the layer then takes the next press for a
    // second finger. The redraw waits for the event to finish.
    if (!pressed && _pImpl->controlObj)
      WTimer::addJob(
          [this](void*) {
            if (_pImpl) __endHandlerDrag();
          },
          nullptr, _pImpl->controlObj);
  });
  // Every step of a handle drag goes to `__resizeFocusRect` with the moved distance and the
  // handle's index.
  box->setMoveCallback([this](const CLyPoint& delta, int dotIndex) { __resizeFocusRect(delta, dotIndex); });
  // The layout gets its final place only when the window lays it out.
  evas_object_event_callback_add(_pImpl->layout, EVAS_CALLBACK_RESIZE, __onLayoutGeometry, this);
  evas_object_event_callback_add(_pImpl->layout, EVAS_CALLBACK_MOVE, __onLayoutGeometry, this);
}

// Ends the draft drawing that `__resizeFocusRect` started on its first step. It puts the saved
// filter back and redraws all cells at full quality. It then reframes the selection and reports
// the end of the edit. Without a drafting drag it returns at once, so a handle release with no
// move redraws nothing.
void CLyMultiGrid::__endHandlerDrag() {
  _CLyMultiGridTouchState* ts = touchState(_pImpl);
  if (!ts || !ts->drafting) return;
  ts->drafting = false;
  // Kept pixels were sampled with the fast filter, so they are dropped before the full-quality
  // redraw resamples every cell.
  __forgetDrawnPixels();
  if (!_pImpl->canvas) return;
  _pImpl->canvas->setFilter(ts->savedFilter);
  __updateGridImages();
  if (_pImpl->focusBox && __isValidItemIndex(_pImpl->currentIndex)) __updateFocusRect();
  __finishEdit();
}

// Registered for both resize and move of the layout: refits the focus box and, when a photo is
// selected, reframes it.
void CLyMultiGrid::__onLayoutGeometry(void* data, Evas*, Evas_Object*, void*) {
  auto* self = static_cast<CLyMultiGrid*>(data);
  if (!self || !self->_pImpl || !self->_pImpl->focusBox) return;
  self->__resizeFocusBox();
  if (self->__isValidItemIndex(self->_pImpl->currentIndex)) self->__updateFocusRect();
}

// Frees objects made by `__createHover`, `__setupTouch` and the gestures. The drag image, dim
// rectangle, focus box and press effect are freed even when the touch state was never made.
void CLyMultiGrid::__teardownTouch() {
  if (!_pImpl) return;
  _CLyMultiGridTouchState* state = touchState(_pImpl);
  if (state) {
    // Transits call back on deletion: detach them from this control first.
    if (state->zoomInTransit) {
      elm_transit_del_cb_set(state->zoomInTransit, nullptr, nullptr);
      elm_transit_del(state->zoomInTransit);
    }
    if (state->moveBackTransit) {
      elm_transit_del_cb_set(state->moveBackTransit, nullptr, nullptr);
      elm_transit_del(state->moveBackTransit);
    }
    deleteObject(state->responseImage);
    // Removes both geometry callbacks added in `__createHover`, matched by function and by `this`.
    if (_pImpl->layout) {
      evas_object_event_callback_del_full(_pImpl->layout, EVAS_CALLBACK_RESIZE, __onLayoutGeometry, this);
      evas_object_event_callback_del_full(_pImpl->layout, EVAS_CALLBACK_MOVE, __onLayoutGeometry, this);
    }
    // The state is deleted and nulled last, after the objects it points to have been freed.
    delete state;
    _pImpl->touch = nullptr;
  }
  deleteObject(_pImpl->dragImage);
  deleteObject(_pImpl->responseDimRect);
  delete _pImpl->focusBox;
  _pImpl->focusBox = nullptr;
  delete _pImpl->pressEffect;
  _pImpl->pressEffect = nullptr;
}

void CLyMultiGrid::__resizeFocusBox() {
  // Does nothing when there is no focus box.
  if (!_pImpl || !_pImpl->focusBox) return;
  _pImpl->focusBox->resize();
}

// ---------------------------------------------------------------- helpers

int CLyMultiGrid::__getClickIndex(int x, int y) {
  // Hit-tests a point in evas coordinates against the current cell rectangles; -1 when there is no
  // cell list.
  if (!_pImpl || !_pImpl->drawRectList) return -1;
  return _pImpl->drawRectList->getIndex((float)x, (float)y);
}

// Placeholders exist only in single-image mode; outside it a fake item is not treated as one here.
bool CLyMultiGrid::__isPlaceholder(int index) const {
  if (!_pImpl || !_pImpl->singleImageMode || !_pImpl->srcItemList) return false;
  CLyMultiGridSrcItem* item = _pImpl->srcItemList->get(index);
  return item && item->isFake();
}

CLyFloatRectangle CLyMultiGrid::__cellRect(int index) const {
  // A zero rectangle when there is no cell list, so callers still get a value.
  return _pImpl && _pImpl->drawRectList ? _pImpl->drawRectList->get(index) : CLyFloatRectangle(0, 0, 0, 0);
}

// Gives item `index` the crop fitted to its cell.
void CLyMultiGrid::__fitCrop(int index) {
  // Items without a bitmap or a crop are left alone.
  CLyMultiGridSrcItem* item = _pImpl->srcItemList ? _pImpl->srcItemList->get(index) : nullptr;
  if (!item || !item->getBitmap() || !item->getSrcRect()) return;
  CLyRectangle crop;
  // The new crop is computed from the item's current crop and the cell's rectangle; on failure the
  // old crop stays.
  if (!__calculateRectSize(*item->getSrcRect(), __cellRect(index), crop)) {
    LYLOG_E("Failed to get new Rect");
    return;
  }
  // The item is given a new heap rectangle; if allocation fails, the old crop stays.
  CLyRectangle* owned = new (std::nothrow) CLyRectangle(crop);
  if (owned) item->setSrcRect(owned);
}

// ---------------------------------------------------------------- dispatch

void CLyMultiGrid::__processGestureEvent(int type, int state, void* info) {
  if (!_pImpl) return;
  auto* gi = static_cast<const CLyGestureInfo*>(info);
  if (!gi) {
    LYLOG_E("Invalid gesture info");
    return;
  }
  // Events that arrive before the surfaces exist are dropped.
  if (_pImpl->surfaces.empty()) {
    LYLOG_D("Surfaces are not created yet");
    return;
  }
  // Nothing is taken while a dropped photo flies back to its cell.
  if (_pImpl->mode == LY_MULTIGRID_MODE_DROPPING) {
    LYLOG_D("Ignore");
    return;
  }
  // A handler released away from the gesture layer leaves no release here:
  // the next press is a new touch, not the rest of the handler drag.
  if (_pImpl->handlerPressState == 2 && type == LY_GESTURE_MOUSE_DOWN) _pImpl->handlerPressState = 0;
  // Trace: handle pressed gives 1, handle released gives 2, and the gesture layer's own mouse-up
  // then returns it to 0. Each of these events is swallowed here.
  if (_pImpl->handlerPressState != 0) {
    LYLOG_D("Focus handler processing");
    if (type == LY_GESTURE_MOUSE_UP && _pImpl->handlerPressState == 2) _pImpl->handlerPressState = 0;
    return;
  }
  switch (type) {
    case LY_GESTURE_MOUSE_DOWN:
      __onMouseDown(gi->x, gi->y);
      break;
    case LY_GESTURE_MOUSE_UP:
      __onMouseUp(gi->x, gi->y);
      break;
    case LY_GESTURE_MOUSE_MOVE:
      __onMouseMove(gi->x, gi->y);
      break;
    case LY_GESTURE_MULTI_DOWN:
      // `__onMouseDown` counts the first finger, so the second finger brings the count to 2.
      _pImpl->fingerCount++;
      // A resting finger never reports a move: remember where it came down.
      __setFingerPosition(gi->device, gi->x, gi->y);
      break;
    case LY_GESTURE_MULTI_UP:
      // The status reset inside acts only once the count reaches 0.
      _pImpl->fingerCount--;
      LYLOG_D("Finger count Multi[%d]", _pImpl->fingerCount);
      __resetStatusAfterMouseUp(gi->x, gi->y);
      break;
    case LY_GESTURE_MULTI_MOVE:
      // The second finger's position is stored only while at least two fingers are down.
      if (_pImpl->fingerCount > 1) {
        LYLOG_D("x and y (%d,%d)[%d]", gi->x, gi->y, gi->device);
        __setFingerPosition(gi->device, gi->x, gi->y);
      }
      break;
    case LY_GESTURE_TAP:
    case LY_GESTURE_DOUBLE_TAP:
      __onTap(type, state, gi->x, gi->y);
      break;
    case LY_GESTURE_LONG_TAP:
      __onLongTap(state, gi->x, gi->y);
      break;
    case LY_GESTURE_MOMENTUM:
      __onMomentum(state, gi->x, gi->y, gi->fingers);
      break;
    case LY_GESTURE_ZOOM:
      __onZoom(state, gi->x, gi->y, gi->zoom);
      break;
    case LY_GESTURE_WHEEL_ZOOM:
      __onWheelZoom(gi->x, gi->y, gi->zoom);
      break;
    default:
      LYLOG_E("Unknown gesture type[%d]", type);
      break;
  }
}

void CLyMultiGrid::__setFingerPosition(int device, int x, int y) {
  // Device 1 is the second finger; any other device id updates the first.
  if (device == 1) {
    _pImpl->finger2X = x;
    _pImpl->finger2Y = y;
  } else {
    _pImpl->finger1X = x;
    _pImpl->finger1Y = y;
  }
}

// ---------------------------------------------------------------- raw events

void CLyMultiGrid::__onMouseDown(int x, int y) {
  // Counted before any early return, so the matching mouse-up's decrement keeps the count
  // balanced.
  _pImpl->fingerCount++;
  if (_pImpl->mode == LY_MULTIGRID_MODE_DRAGGING) {
    LYLOG_D("Drag mode[%d], ignore", _pImpl->mode);
    return;
  }
  LYLOG_D("x and y (%d,%d)", x, y);
  _pImpl->finger1X = x;
  _pImpl->finger1Y = y;
  const int index = __getClickIndex(x, y);
  // Placeholder presses are handled before the mode check, so they run the press effect in any
  // mode and leave `pressedIndex` and the mode unchanged.
  if (__isPlaceholder(index)) {
    LYLOG_D("Fake image");
    __runPressEffect(index, x, y);
    __postMouseDown(index, true);
    return;
  }
  if (_pImpl->mode != LY_MULTIGRID_MODE_IDLE) {
    LYLOG_D("Invalid mode[%d]", _pImpl->mode);
    return;
  }
  // A new press drops any tap still waiting from the previous release.
  if (_CLyMultiGridTouchState* ts = touchState(_pImpl)) ts->tapPending = false;
  _pImpl->pressedIndex = index;
  _pImpl->touchedIndex = index;
  _pImpl->mode = LY_MULTIGRID_MODE_PRESSED;
  if (__isValidItemIndex(index)) {
    // This point is the pan's start point in `__movePhoto` and the centre of the drag image in
    // `__createDragImage`.
    _pImpl->srcItemList->setLastPoint(x, y);
    // Pressing the cell that is already selected posts no mouse-down.
    if (index == _pImpl->currentIndex) {
      LYLOG_D("Same as foucs valid index[%d]", index);
      return;
    }
  } else {
    LYLOG_D("Invalid index");
  }
  // Also posted for a press outside any photo (index -1), so the main view hears about it.
  __postMouseDown(index, false);
}

void CLyMultiGrid::__postMouseDown(int index, bool placeholder) {
  // Needs `controlObj` because the job is tied to it.
  if (!_pImpl->mouseDownCb || !_pImpl->controlObj) return;
  // Outside the gesture layer's own callback: the main view may rebuild
  // screens from it.
  WTimer::addJob(
      [this, index, placeholder](void*) {
        // The job runs later on the main loop, so it checks the impl and the callback again.
        if (_pImpl && _pImpl->mouseDownCb) _pImpl->mouseDownCb(index, placeholder);
      },
      nullptr, _pImpl->controlObj);
}

void CLyMultiGrid::__onMouseMove(int x, int y) {
  // Acts only while two or more fingers are down; single-finger moves arrive as momentum events.
  if (_pImpl->fingerCount < 2) return;
  _pImpl->finger1X = x;
  _pImpl->finger1Y = y;
  // In single-image idle mode, a finger that has left the placeholder ends its press tint.
  if (_pImpl->singleImageMode && _pImpl->mode == LY_MULTIGRID_MODE_IDLE &&
      !__isPlaceholder(__getClickIndex(x, y)))
    __runReleaseEffect();
}

void CLyMultiGrid::__onMouseUp(int x, int y) {
  _pImpl->fingerCount--;
  LYLOG_D("Finger count Single[%d]", _pImpl->fingerCount);
  // The picture is added only if the press effect is still running when the finger lifts over the
  // placeholder. A press whose effect has already ended, for example after the finger moved off,
  // adds nothing.
  if (_pImpl->singleImageMode && _pImpl->mode == LY_MULTIGRID_MODE_IDLE) {
    if (__isPlaceholder(__getClickIndex(x, y))) {
      if (__runReleaseEffect()) {
        CLyUtil::playTouchSound();
        if (_pImpl->addPictureCb) _pImpl->addPictureCb();
      }
    } else {
      // Released away from the placeholder: never leave it tinted.
      __abortPressEffect();
    }
  }
  // Runs after every single-finger release, placeholder or not.
  __resetStatusAfterMouseUp(x, y);
}

void CLyMultiGrid::__resetStatusAfterMouseUp(int x, int y) {
  // Acts only when the last finger lifts. A negative count is logged and clamped to 0 before the
  // mode moves on.
  if (_pImpl->fingerCount > 0) return;
  if (_pImpl->fingerCount < 0) {
    LYLOG_E("Debug me, invalid finger count[%d]", _pImpl->fingerCount);
    _pImpl->fingerCount = 0;
  }
  switch (_pImpl->mode) {
    // The release comes before the gesture layer's tap, so the indices the tap needs are stashed
    // here.
    case LY_MULTIGRID_MODE_PRESSED:
      // A press released without panning may still become a tap.
      if (_CLyMultiGridTouchState* ts = touchState(_pImpl)) {
        ts->tapPending = true;
        ts->tapPressedIndex = _pImpl->pressedIndex;
        ts->tapTouchedIndex = _pImpl->touchedIndex;
      }
      _pImpl->mode = LY_MULTIGRID_MODE_IDLE;
      break;
    case LY_MULTIGRID_MODE_PANNING:
      _pImpl->mode = LY_MULTIGRID_MODE_IDLE;
      break;
    case LY_MULTIGRID_MODE_DRAGGING:
      // DROPPING blocks further gesture events until `__onMoveBackTransitDone` sets IDLE again.
      _pImpl->mode = LY_MULTIGRID_MODE_DROPPING;
      __dropDragImage(x, y);
      break;
    default:
      break;
  }
  // Cleared in every mode, after the drop has used the release point.
  _pImpl->touchedIndex = -1;
  // Reports the end of a gesture only once no drop or transit is still running.
  __finishEdit();
}

// ---------------------------------------------------------------- taps and selection

void CLyMultiGrid::__onTap(int type, int state, int x, int y) {
  _CLyMultiGridTouchState* ts = touchState(_pImpl);
  // A tap is accepted either while still PRESSED or after a release that left a tap pending; in
  // the second case the stashed indices stand in for the live ones.
  const bool released = ts && ts->tapPending && _pImpl->mode == LY_MULTIGRID_MODE_IDLE;
  if (_pImpl->mode != LY_MULTIGRID_MODE_PRESSED && !released) {
    LYLOG_D("View is not in DOWN/SELECT_DOWN mode[%d]", _pImpl->mode);
    return;
  }
  const int touched = released ? ts->tapTouchedIndex : _pImpl->touchedIndex;
  const int pressed = released ? ts->tapPressedIndex : _pImpl->pressedIndex;
  if (touched < 0) {
    LYLOG_D("No Mouse Down Event");
    return;
  }
  // A double tap records its cell at its start.
  if (type == LY_GESTURE_DOUBLE_TAP && state == LY_GESTURE_STATE_START && ts) ts->doubleTapIndex = touched;
  // Only the END state acts. An aborted single tap also drops the pending tap.
  if (state != LY_GESTURE_STATE_END) {
    if (state == LY_GESTURE_STATE_ABORT && released && type == LY_GESTURE_TAP) ts->tapPending = false;
    return;
  }
  if (released) ts->tapPending = false;
  // Only a single tap plays the sound.
  if (type == LY_GESTURE_TAP) CLyUtil::playTouchSound();
  const int index = __getClickIndex(x, y);
  // The tap must end on the same cell the touch began on.
  if (index != touched) return;
  LYLOG_D("Same index");
  // Tapping the selected cell changes nothing.
  if (index != _pImpl->currentIndex)
    __tryClickHover(x, y, pressed, touched);
  else
    LYLOG_D("Clicked index: %d", index);
}

void CLyMultiGrid::__tryClickHover(int x, int y, int pressed, int touched) {
  // A cell is selected only when the press and the touch are the same photo. For example, a press
  // on 2 with touch still 2 selects 2. Touch can move to 3 in `__tryUpdateCurrentIndex` during a
  // pan or zoom; a press on 2 with touch 3 then clears any selection instead.
  if (pressed == touched && __isValidItemIndex(touched)) {
    if (!_pImpl->controlObj) return;
    WTimer::addJob(
        [this, x, y](void*) {
          if (!_pImpl) return;
          LYLOG_D("To focus image");
          // The job hit-tests the tap point again, since the cells may have changed before it
          // runs.
          const int index = __getClickIndex(x, y);
          if (!__isValidItemIndex(index)) return;
          _pImpl->previousIndex = _pImpl->currentIndex;
          _pImpl->currentIndex = index;
          __updateFocusRect();
          __notifyMainView();
        },
        nullptr, _pImpl->controlObj);
  } else if (_pImpl->currentIndex >= 0) {
    clearSelection();
  }
}

void CLyMultiGrid::__notifyMainView() {
  // The selection callback fires only for a valid selected index.
  if (!__isValidItemIndex(_pImpl->currentIndex)) {
    LYLOG_E("Invalid index[%d]", _pImpl->currentIndex);
    return;
  }
  if (_pImpl->selectionCb) _pImpl->selectionCb();
}

bool CLyMultiGrid::clearSelection() {
  // False when nothing was selected.
  if (!_pImpl || _pImpl->currentIndex < 0) return false;
  _pImpl->previousIndex = _pImpl->currentIndex;
  _pImpl->currentIndex = -1;
  // A lifted photo must still be dropped and fly back: idling the mode
  // there would leave it hanging over a blank cell.
  if (_pImpl->mode != LY_MULTIGRID_MODE_DRAGGING && _pImpl->mode != LY_MULTIGRID_MODE_DROPPING)
    _pImpl->mode = LY_MULTIGRID_MODE_IDLE;
  // The focus frame is wiped; `__destroyFocusRect` also resets `previousIndex` to -1.
  __destroyFocusRect();
  return true;
}

// ---------------------------------------------------------------- focus frame

void CLyMultiGrid::__updateFocusRect() {
  if (!_pImpl) return;
  // Does nothing without a valid selection.
  if (!__isValidItemIndex(_pImpl->currentIndex)) {
    LYLOG_D("Invalid index[%d]", _pImpl->currentIndex);
    return;
  }
  // The old frame is wiped before the selected cell is framed and its handles placed.
  __destroyFocusRect();
  if (!_pImpl->focusBox) return;
  _pImpl->focusBox->show(__cellRect(_pImpl->currentIndex), 0);
  __showFocusHandler();
}

void CLyMultiGrid::__destroyFocusRect() {
  if (!_pImpl) return;
  // `previousIndex` is only logged here; the frame to wipe comes from the box, and the index is
  // then reset.
  if (_pImpl->previousIndex < 0) LYLOG_D("Invalid index[%d]", _pImpl->previousIndex);
  // The box knows what it painted: wipe that, whichever cell it framed.
  if (_pImpl->focusBox) _pImpl->focusBox->clearFrame();
  _pImpl->previousIndex = -1;
}

// The layout cell of the selected photo, with its handlers; logged when missing.
CLyGridImageInfo* CLyMultiGrid::__currentImageInfo() const {
  CLyMultiGridDrawRectList* list = _pImpl->drawRectList;
  // Uses `drawRectList` without a check; `__showFocusHandler` and `__resizeFocusRect` check it
  // before calling. The layout is looked up by the cell count and the style index.
  CLyGridImageLayoutInfo* layout =
      CLyMultiGridStyleManager::getInstance().getGridImageLayout(list->getCount(), list->getStyleIndex());
  if (!layout) {
    LYLOG_E("Invalid gridLayoutInfo");
    return nullptr;
  }
  CLyGridImageInfo* info = layout->getImageInfo(_pImpl->currentIndex);
  if (!info) LYLOG_E("Invalid imageInfo");
  return info;
}

// Each handle is placed at fractions `fx` and `fy` of its base cell, where `x2` and `y2` are width
// and height, and is then clamped into the selected cell. Example: base x1 100 and width 200 with
// fx 1.0 gives 300; a selected cell spanning 0 to 250 clamps that to 250. At most `kGripCount`
// handles are placed, and handles with no position are skipped.
void CLyMultiGrid::__showFocusHandler() {
  CLyMultiGridDrawRectList* list = _pImpl->drawRectList;
  if (!list || !_pImpl->focusBox) return;
  const int current = _pImpl->currentIndex;
  CLyGridImageInfo* info = __currentImageInfo();
  if (!info) return;
  const int count = info->getHandlerCount();
  LYLOG_D("handler count: %d", count);
  const CLyFloatRectangle cell = list->get(current);
  std::vector<CLyFloatPoint> points;
  for (int i = 0; i < count && i < CLyFocusBox::kGripCount; ++i) {
    CLyGridHandlerInfo* handler = info->getHandlerInfo(i);
    float fx = 0, fy = 0;
    int base = 0;
    if (!handler || !handler->getPostion(&fx, &fy, &base)) continue;
    const CLyFloatRectangle b = list->get(base);
    float px = b.x1 + b.x2 * fx;
    float py = b.y1 + b.y2 * fy;
    px = std::min(std::max(px, cell.x1), cell.x1 + cell.x2);
    py = std::min(std::max(py, cell.y1), cell.y1 + cell.y2);
    points.emplace_back(px, py);
  }
  _pImpl->focusBox->showHandlers(points);
}

// Handles one step of a handle drag. It reshapes the cells through `updateItem` and redraws every
// cell. It then reframes the selection, marks the gesture as edited and reports the change.
void CLyMultiGrid::__resizeFocusRect(const CLyPoint& delta, int dotIndex) {
  if (!_pImpl || !_pImpl->drawRectList) return;
  LYLOG_D("dotIndex[%d]", dotIndex);
  CLyMultiGridDrawRectList* list = _pImpl->drawRectList;
  const int current = _pImpl->currentIndex;
  if (!__isValidItemIndex(current)) {
    LYLOG_E("Invalid index[%d]", current);
    return;
  }
  CLyGridImageInfo* info = __currentImageInfo();
  if (!info) return;
  list->updateItem(current, info, dotIndex, delta);
  // A divider drag repaints every cell along the divider on each step: draw
  // them with the cheap filter while the finger moves, and once more
  // properly when it lifts (__endHandlerDrag).
  _CLyMultiGridTouchState* ts = touchState(_pImpl);
  // Only the first step of a drag saves the canvas's filter and switches to the fast one;
  // `__endHandlerDrag` restores the saved filter.
  if (ts && _pImpl->canvas && !ts->drafting) {
    ts->drafting = true;
    ts->savedFilter = _pImpl->canvas->getFilter();
    _pImpl->canvas->setFilter(CAIRO_FILTER_FAST);
    __forgetDrawnPixels();
  }
  // Between steps a cell mostly keeps its scale: its pixels move (or stay)
  // rather than being drawn again. Not while a press effect paints a cell.
  _pImpl->reusePixels = ts && ts->drafting;
  // A running press effect makes every cell redraw in full instead of reusing kept pixels.
  if (_pImpl->pressEffect) __forgetDrawnPixels();
  // Photos are opaque: copying them (SOURCE) skips reading the canvas back.
  // Placeholder icons need blending, so single-image mode keeps OVER.
  cairo_t* cr = _pImpl->canvas ? _pImpl->canvas->getContext() : nullptr;
  const bool copy = cr && !_pImpl->singleImageMode;
  if (copy) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  }
  __drawGridImages();
  if (copy) cairo_restore(cr);
  // Cleared so that later draws outside a drag resample their cells.
  _pImpl->reusePixels = false;
  if (_pImpl->focusBox) {
    // `__destroyFocusRect` resets `previousIndex` to -1.
    _pImpl->previousIndex = current;
    __destroyFocusRect();
    _pImpl->focusBox->show(list->get(current), 0);
    __showFocusHandler();
  }
  __markEdited();
  notifyChanged(true);
}

// ---------------------------------------------------------------- pan

int CLyMultiGrid::__tryUpdateCurrentIndex(int x, int y) {
  // Returns 0 when the point is on no photo, and clears the touched cell. Returns 1 when the point
  // is still on the touched cell, and 2 when it has moved onto another photo, which becomes the
  // touched cell.
  const int index = __getClickIndex(x, y);
  if (!__isValidItemIndex(index)) {
    LYLOG_D("Invalid index[%d]", index);
    _pImpl->touchedIndex = -1;
    return 0;
  }
  if (index == _pImpl->touchedIndex) return 1;
  LYLOG_D("changed currentIndex %d %d", _pImpl->touchedIndex, index);
  _pImpl->touchedIndex = index;
  return 2;
}

void CLyMultiGrid::__onMomentum(int state, int x, int y, int fingers) {
  const int mode = _pImpl->mode;
  if (mode != LY_MULTIGRID_MODE_PRESSED && mode != LY_MULTIGRID_MODE_PANNING &&
      mode != LY_MULTIGRID_MODE_DRAGGING) {
    LYLOG_D("View is not in MOVE/DRAG mode[%d]", mode);
    // Outside these modes, single-image mode ends the press tint once the finger is off the
    // placeholder.
    if (_pImpl->singleImageMode && mode == LY_MULTIGRID_MODE_IDLE && !__isPlaceholder(__getClickIndex(x, y)))
      __runReleaseEffect();
    return;
  }
  // Two fingers pinch; they never pan (the pan of one cell would follow the
  // point between the fingers, which may lie on another cell).
  if ((fingers > 1 || _pImpl->fingerCount > 1) &&
      (state == LY_GESTURE_STATE_START || state == LY_GESTURE_STATE_MOVE) &&
      mode != LY_MULTIGRID_MODE_DRAGGING) {
    LYLOG_D("Pinch, no move");
    return;
  }
  switch (state) {
    case LY_GESTURE_STATE_START:
      LYLOG_D("Move start");
      // The touched cell is hit-tested again where the move starts.
      __tryUpdateCurrentIndex(x, y);
      break;
    case LY_GESTURE_STATE_MOVE:
      if (mode == LY_MULTIGRID_MODE_DRAGGING) {
        __moveDragImage(x, y);
      } else {
        __movePhoto(x, y);
      }
      break;
    default:
      LYLOG_D("Move end");
      // The end of a pan clears the item list's move tracking and returns to PRESSED, not IDLE, so
      // the finger's release still settles the mode. A drag ends on mouse-up instead.
      if (mode != LY_MULTIGRID_MODE_DRAGGING) {
        if (_pImpl->srcItemList) _pImpl->srcItemList->resetMove();
        _pImpl->mode = LY_MULTIGRID_MODE_PRESSED;
        __finishEdit();
      }
      break;
  }
}

// A pan starts only once the finger leaves a square of the scaled tolerance around the press
// point. With tolerance 10 and a press at (100, 100), a move to (108, 95) stays PRESSED, while
// (112, 100) switches to PANNING and selects the item in the list. Later moves skip the check.
void CLyMultiGrid::__movePhoto(int x, int y) {
  const int index = _pImpl->touchedIndex;
  if (index < 0 || !_pImpl->srcItemList) return;
  if (_pImpl->mode == LY_MULTIGRID_MODE_PRESSED) {
    const int tolerance = scaled(kPanTolerance);
    LYLOG_D("Move item scaledTollerence: %d", tolerance);
    int lastX = 0, lastY = 0;
    _pImpl->srcItemList->getLastPoint(lastX, lastY);
    if (std::abs(x - lastX) <= tolerance && std::abs(y - lastY) <= tolerance) return;
    LYLOG_D("Move item start");
    _pImpl->mode = LY_MULTIGRID_MODE_PANNING;
    _pImpl->srcItemList->select(index);
  }
  // Only a move the item list reports as applied redraws the cell and counts as an edit.
  if (_pImpl->srcItemList->move(index, x, y)) {
    __updateImage(index, __cellRect(index), false);
    __markEdited();
    notifyChanged(true);
  }
}

// ---------------------------------------------------------------- pinch

void CLyMultiGrid::__onZoom(int state, int x, int y, double zoom) {
  if (_pImpl->mode == LY_MULTIGRID_MODE_DRAGGING) {
    LYLOG_D("Drag, ignore");
    return;
  }
  // A pinch needs a press, so it is ignored in IDLE.
  if (_pImpl->mode == LY_MULTIGRID_MODE_IDLE) {
    LYLOG_D("Normal, ignore");
    return;
  }
  switch (state) {
    case LY_GESTURE_STATE_START:
      LYLOG_D("Zoom start");
      _pImpl->zooming = true;
      break;
    case LY_GESTURE_STATE_MOVE:
      if (!_pImpl->zooming) return;
      // Only the first MOVE after a start checks that the gesture point and both finger points hit
      // the same cell. On a mismatch zooming stops until the next start. Otherwise `lastZoom`
      // takes the current value, so this first step's delta is 0 and the tolerance skips it.
      if (_pImpl->lastZoom == -1.0f) {
        __tryUpdateCurrentIndex(x, y);
        const int touched = _pImpl->touchedIndex;
        const int i2 = __getClickIndex(_pImpl->finger2X, _pImpl->finger2Y);
        if (i2 != touched || touched < 0) {
          LYLOG_D("Different indexs 1[%d / %d]", i2, touched);
          _pImpl->zooming = false;
          return;
        }
        const int i1 = __getClickIndex(_pImpl->finger1X, _pImpl->finger1Y);
        if (i1 != touched) {
          LYLOG_D("Different indexs 2[%d / %d]", i1, touched);
          _pImpl->zooming = false;
          return;
        }
        _pImpl->lastZoom = (float)zoom;
      }
      __pinchGridImage((float)zoom);
      break;
    default:
      // END and ABORT both clear the pinch, so the next pinch checks the fingers again.
      _pImpl->zooming = false;
      _pImpl->lastZoom = -1.0f;
      LYLOG_D("Zoom end");
      __finishEdit();
      break;
  }
}

void CLyMultiGrid::__pinchGridImage(float zoom) {
  // The delta is measured from the last zoom that was applied, not from the previous event.
  const float d = zoom - _pImpl->lastZoom;
  if (std::fabs(d) < kPinchTolerance) {
    LYLOG_D("Less than tollerence[%f]", d);
    return;
  }
  _pImpl->lastZoom = zoom;
  const int index = _pImpl->touchedIndex;
  CLyMultiGridSrcItem* item = _pImpl->srcItemList ? _pImpl->srcItemList->get(index) : nullptr;
  if (!item) {
    LYLOG_E("Failed to get srcItem[%d]", index);
    return;
  }
  if (!_pImpl->srcItemList->pinchZoom(index, d)) {
    LYLOG_D("Failed to pinch");
    return;
  }
  LYLOG_D("Try to pinch image");
  // The crop is fitted to the cell again after the zoom and before the redraw.
  __fitCrop(index);
  __updateImage(index, __cellRect(index), false);
  __markEdited();
  notifyChanged(true);
}

// ---------------------------------------------------------------- drag and drop

void CLyMultiGrid::__onLongTap(int state, int x, int y) {
  // Acts on the MOVE state of a long press. It needs an unbroken press that still hits the touched
  // cell, and that cell must be the selected photo; a long press on an unselected photo does
  // nothing.
  if (state != LY_GESTURE_STATE_MOVE) return;
  if (_pImpl->mode != LY_MULTIGRID_MODE_PRESSED) {
    LYLOG_D("View is not in DOWN/SELECT_DOWN mode[%d]", _pImpl->mode);
    return;
  }
  if (_pImpl->touchedIndex < 0) {
    LYLOG_D("No Mouse Down Event");
    return;
  }
  const int index = __getClickIndex(x, y);
  if (index != _pImpl->touchedIndex) return;
  LYLOG_D("Same index");
  if (index != _pImpl->currentIndex || !__isValidItemIndex(index)) return;
  _pImpl->mode = LY_MULTIGRID_MODE_DRAGGING;
  if (_CLyMultiGridTouchState* ts = touchState(_pImpl)) ts->liftedIndex = index;
  // The cell is blanked before the drag image is made; the drag image is drawn from the bitmap,
  // not from the canvas.
  __cleanGridImage(index);
  __createDragImage();
}

// Paints the cell's rounded area over and pushes only that area to the screen. Kept pixels are
// forgotten so that the next draw repaints the cell instead of reusing them.
void CLyMultiGrid::__cleanGridImage(int index) {
  if (!__isValidItemIndex(index) || !_pImpl->canvas) {
    LYLOG_E("Invalid index [%d]", index);
    return;
  }
  const CLyFloatRectangle cell = __cellRect(index);
  const double r = _pImpl->drawRectList->getRoundness();
  __forgetDrawnPixels();
  _pImpl->canvas->fillRoundRect(CLyFloatRectangle(0, 0, 0, 1.0f), cell, r, r);
  _pImpl->canvas->update(cell);
}

// Returns a new image object the size of the cell, with the photo's crop scaled into it; the
// caller owns the object. It returns null for a placeholder or a crop that is empty after
// clamping.
Evas_Object* CLyMultiGrid::__drawImage(int index) {
  CLyMultiGridSrcItem* item = _pImpl->srcItemList ? _pImpl->srcItemList->get(index) : nullptr;
  if (!item) {
    LYLOG_E("Failed to get srcItem");
    return nullptr;
  }
  if (_pImpl->singleImageMode && item->isFake()) {
    LYLOG_D("Fake image");
    return nullptr;
  }
  Bitmap* bitmap = item->getBitmap();
  const CLyRectangle* crop = item->getSrcRect();
  if (!bitmap || !bitmap->getPixels() || !crop) {
    LYLOG_E("Invalid buffer");
    return nullptr;
  }
  // Cut the crop out of the bitmap, clamped into it.
  int left = crop->x, top = crop->y, w = crop->w - crop->x, h = crop->h - crop->y;
  if (left < 0) {
    LYLOG_D("Negative x[%d]", left);
    left = 0;
  }
  if (top < 0) {
    LYLOG_D("Negative y[%d]", top);
    top = 0;
  }
  if (left + w > bitmap->getWidth()) {
    LYLOG_D("Larger width[%d]", w);
    w = bitmap->getWidth() - left;
  }
  if (top + h > bitmap->getHeight()) {
    LYLOG_D("Larger height[%d]", h);
    h = bitmap->getHeight() - top;
  }
  if (w < 1 || h < 1) {
    LYLOG_E("Invalid buffer");
    return nullptr;
  }
  const CLyFloatRectangle cell = __cellRect(index);
  const int cw = std::max(1, (int)cell.x2), ch = std::max(1, (int)cell.y2);
  Evas_Object* image = nullptr;
  CLyCairoCanvas* canvas = CLyCairoCanvas::createWithImage(evas_object_evas_get(_pImpl->controlObj),
                                                           CLyRectangle(0, 0, cw, ch), true, false, &image);
  if (!canvas) return nullptr;
  // The photo's surface wraps its bitmap: drawing from it needs no copy.
  cairo_surface_t* surface = (size_t)index < _pImpl->surfaces.size() ? _pImpl->surfaces[index] : nullptr;
  cairo_surface_t* own = nullptr;
  if (!surface) surface = own = canvas->createSurface(bitmap);
  const CLyFloatRectangle dst(0, 0, (float)cw, (float)ch);
  canvas->clear();
  canvas->beginPath();
  canvas->setRectPath(dst);
  canvas->drawBitmap(surface, dst, CLyRectangle(left, top, w, h));
  canvas->update();
  // The drawing canvas is deleted, but the image object it drew into is returned.
  delete canvas;
  if (own) cairo_surface_destroy(own);
  return image;
}

void CLyMultiGrid::__createDragImage() {
  deleteObject(_pImpl->dragImage);
  const int index = _pImpl->currentIndex;
  if (!__isValidItemIndex(index)) {
    LYLOG_E("Invalid index[%d]", index);
    return;
  }
  Evas_Object* image = __drawImage(index);
  if (!image) return;
  const CLyFloatRectangle cell = __cellRect(index);
  int lastX = 0, lastY = 0;
  _pImpl->srcItemList->getLastPoint(lastX, lastY);
  // Centred on the press point. For example, a 200 x 150 cell pressed at (300, 400) puts the image
  // at (200, 325).
  evas_object_move(image, lastX - (int)(cell.x2 / 2), lastY - (int)(cell.y2 / 2));
  evas_object_pass_events_set(image, EINA_TRUE);
  // Put on the focus box's layer and raised, so the lifted photo shows above the frame.
  if (_pImpl->focusBox && _pImpl->focusBox->getImageObject())
    evas_object_layer_set(image, evas_object_layer_get(_pImpl->focusBox->getImageObject()));
  evas_object_smart_member_add(image, _pImpl->controlObj);
  evas_object_raise(image);
  evas_object_show(image);
  _pImpl->dragImage = image;
}

void CLyMultiGrid::__moveDragImage(int x, int y) {
  // The drag image follows the finger, centred on it. A result of 2 puts the dim on the newly
  // entered photo, 0 removes it, and 1 keeps the current dim.
  const int result = __tryUpdateCurrentIndex(x, y);
  if (!_pImpl->dragImage) {
    LYLOG_E("Invalid dragImage object");
  } else {
    int w = 0, h = 0;
    evas_object_geometry_get(_pImpl->dragImage, nullptr, nullptr, &w, &h);
    evas_object_move(_pImpl->dragImage, x - w / 2, y - h / 2);
  }
  if (result == 2)
    __createResponseDimRect(_pImpl->touchedIndex);
  else if (result == 0)
    deleteObject(_pImpl->responseDimRect);
}

// Builds a half-transparent rounded overlay the size of the target cell, at that cell's place, as
// a member of the control.
void CLyMultiGrid::__createResponseDimRect(int target) {
  deleteObject(_pImpl->responseDimRect);
  if (!__isValidItemIndex(target)) return;
  const CLyFloatRectangle cell = __cellRect(target);
  const int cw = std::max(1, (int)cell.x2), ch = std::max(1, (int)cell.y2);
  Evas_Object* image = nullptr;
  CLyCairoCanvas* canvas = CLyCairoCanvas::createWithImage(evas_object_evas_get(_pImpl->controlObj),
                                                           CLyRectangle(0, 0, cw, ch), true, false, &image);
  if (!canvas) return;
  const double r = _pImpl->drawRectList->getRoundness();
  canvas->clear();
  canvas->fillRoundRect(CLyFloatRectangle(0, 0, 0, 0.5f), CLyFloatRectangle(0, 0, (float)cw, (float)ch), r,
                        r);
  canvas->update();
  delete canvas;
  evas_object_move(image, (int)cell.x1, (int)cell.y1);
  evas_object_pass_events_set(image, EINA_TRUE);
  if (_pImpl->canvasImage) evas_object_layer_set(image, evas_object_layer_get(_pImpl->canvasImage));
  evas_object_smart_member_add(image, _pImpl->controlObj);
  // Over the photo, under the lifted one.
  if (_pImpl->canvasImage) evas_object_stack_above(image, _pImpl->canvasImage);
  evas_object_show(image);
  _pImpl->responseDimRect = image;
}

void CLyMultiGrid::__dropDragImage(int x, int y) {
  _CLyMultiGridTouchState* state = touchState(_pImpl);
  CLyMultiGridSrcItemList* items = _pImpl->srcItemList;
  // The lifted cell, even if the selection was cleared meanwhile.
  const int source = state && state->liftedIndex >= 0 ? state->liftedIndex : _pImpl->currentIndex;
  if (state) state->liftedIndex = -1;
  const int target = __getClickIndex(x, y);
  int dropTarget = source;
  // A swap happens only for a valid photo cell other than the source, and only when the item list
  // agrees. Otherwise the photo flies back to its own cell.
  if (__isValidItemIndex(target) && target != source && items->swap(source, target)) {
    // A surface wraps its item's bitmap, so it moves with the item.
    if ((size_t)std::max(source, target) < _pImpl->surfaces.size())
      std::swap(_pImpl->surfaces[source], _pImpl->surfaces[target]);
    dropTarget = target;
    __markEdited();
    if (_pImpl->swapCb) _pImpl->swapCb(source, target);
    // The swapped-in photo still has its initial crop: fit it to its new
    // cell before it is shown.
    __fitCrop(source);
    __fitCrop(target);
    __startZoomIn(source);
  }
  // The drag source and target wait in the item list until `__onMoveBackTransitDone` reads them.
  items->setDragSource(source);
  items->setDragTarget(dropTarget);

  // Without a drag image, or without a transit, the drop completes at once.
  if (!_pImpl->dragImage) {
    __onMoveBackTransitDone(this, nullptr);
    return;
  }
  const CLyFloatRectangle cell = __cellRect(dropTarget);
  int ix = 0, iy = 0, iw = 0, ih = 0;
  evas_object_geometry_get(_pImpl->dragImage, &ix, &iy, &iw, &ih);
  Elm_Transit* transit = elm_transit_add();
  if (!transit) {
    __onMoveBackTransitDone(this, nullptr);
    return;
  }
  elm_transit_object_add(transit, _pImpl->dragImage);
  elm_transit_tween_mode_set(transit, ELM_TRANSIT_TWEEN_MODE_SINUSOIDAL);
  elm_transit_duration_set(transit, kTransitSeconds);
  elm_transit_event_enabled_set(transit, EINA_TRUE);
  // Moves the drag image from where it is onto the drop cell, and resizes it from its current size
  // to the cell's.
  elm_transit_effect_translation_add(transit, 0, 0, cell.x1 - ix, cell.y1 - iy);
  elm_transit_effect_resizing_add(transit, iw, ih, (Evas_Coord)cell.x2, (Evas_Coord)cell.y2);
  elm_transit_del_cb_set(transit, __onMoveBackTransitDone, this);
  if (state) state->moveBackTransit = transit;
  elm_transit_go(transit);
  // A change is reported only when photos were swapped.
  if (source != dropTarget) notifyChanged(true);
}

// Shows the swapped-in photo as a separate object over its cell and zooms it up to full size.
// Without touch state, or when the image or transit cannot be made, the cell is simply redrawn.
void CLyMultiGrid::__startZoomIn(int index) {
  _CLyMultiGridTouchState* state = touchState(_pImpl);
  Evas_Object* image = state ? __drawImage(index) : nullptr;
  if (!image) {
    __updateImage(index, __cellRect(index), true);
    return;
  }
  const CLyFloatRectangle cell = __cellRect(index);
  evas_object_move(image, (int)cell.x1, (int)cell.y1);
  evas_object_pass_events_set(image, EINA_TRUE);
  evas_object_smart_member_add(image, _pImpl->controlObj);
  evas_object_raise(image);
  evas_object_show(image);
  Elm_Transit* transit = elm_transit_add();
  if (!transit) {
    evas_object_del(image);
    __updateImage(index, cell, true);
    return;
  }
  state->responseImage = image;
  state->responseIndex = index;
  elm_transit_object_add(transit, image);
  elm_transit_tween_mode_set(transit, ELM_TRANSIT_TWEEN_MODE_SINUSOIDAL);
  elm_transit_duration_set(transit, kTransitSeconds);
  elm_transit_event_enabled_set(transit, EINA_TRUE);
  elm_transit_effect_zoom_add(transit, kZoomInFrom, 1.0);
  elm_transit_del_cb_set(transit, __onZoomInTransitDone, this);
  state->zoomInTransit = transit;
  elm_transit_go(transit);
}

// Called when the zoom-in transit is deleted. It removes the zoom image and redraws the cell on
// the canvas, after fitting its crop again. It then reports the end of the edit, which waits while
// the move-back transit is still running.
void CLyMultiGrid::__onZoomInTransitDone(void* data, Elm_Transit*) {
  auto* self = static_cast<CLyMultiGrid*>(data);
  _CLyMultiGridTouchState* state = self ? touchState(self->_pImpl) : nullptr;
  if (!state) {
    LYLOG_E("Invalid data");
    return;
  }
  state->zoomInTransit = nullptr;
  deleteObject(state->responseImage);
  const int index = state->responseIndex;
  state->responseIndex = -1;
  if (self->__isValidItemIndex(index)) {
    self->__fitCrop(index);
    self->__updateImage(index, self->__cellRect(index), true);
  }
  self->__finishEdit();
}

// Ends a drop, whether called by the transit or directly with a null transit. It removes the drag
// image and the dim, then redraws the drop cell. After a swap the selection moves to the target.
// The mode returns to IDLE, which lets gesture events in again.
void CLyMultiGrid::__onMoveBackTransitDone(void* data, Elm_Transit*) {
  auto* self = static_cast<CLyMultiGrid*>(data);
  if (!self || !self->_pImpl) {
    LYLOG_E("Invalid data");
    return;
  }
  _CLyMultiGridImpl* impl = self->_pImpl;
  _CLyMultiGridTouchState* state = touchState(impl);
  if (state) state->moveBackTransit = nullptr;
  deleteObject(impl->dragImage);
  deleteObject(impl->responseDimRect);
  CLyMultiGridSrcItemList* items = impl->srcItemList;
  const int source = items ? items->getDragSource() : -1;
  const int target = items ? items->getDragTarget() : -1;
  if (self->__isValidItemIndex(target)) {
    self->__fitCrop(target);
    self->__updateImage(target, self->__cellRect(target), true);
  }
  if (items) items->resetDrag();
  impl->mode = LY_MULTIGRID_MODE_IDLE;
  if (source != target && self->__isValidItemIndex(target)) {
    impl->previousIndex = impl->currentIndex;
    impl->currentIndex = target;
    self->__updateFocusRect();
  }
  self->__finishEdit();
}

// ---------------------------------------------------------------- press effect

void CLyMultiGrid::__runPressEffect(int index, int /*x*/, int /*y*/) {
  // A running effect is deleted first, so only one exists at a time.
  delete _pImpl->pressEffect;
  _pImpl->pressEffect = nullptr;
  CLyPressAnimation* effect = new (std::nothrow) CLyPressAnimation;
  // The roundness is converted to an int for the radius. A non-zero return from `prepare` counts
  // as failure.
  const int radius = _pImpl->drawRectList ? _pImpl->drawRectList->getRoundness() : 0;
  if (!effect || effect->prepare(_pImpl->controlObj, _pImpl->canvas, __cellRect(index), radius) != 0) {
    LYLOG_E("Failed to create press animation");
    delete effect;
    return;
  }
  _pImpl->pressEffect = effect;
  effect->draw(1.0f, true);
}

// Returns whether an effect was running. It draws the released state, then deletes the effect.
bool CLyMultiGrid::__runReleaseEffect() {
  if (!_pImpl || !_pImpl->pressEffect) return false;
  LYLOG_D("Check release effect");
  _pImpl->pressEffect->draw(1.0f, false);
  delete _pImpl->pressEffect;
  _pImpl->pressEffect = nullptr;
  return true;
}

void CLyMultiGrid::__abortPressEffect() {
  // Like `__runReleaseEffect`, but without a result.
  if (!_pImpl || !_pImpl->pressEffect) return;
  LYLOG_D("Check abort effect");
  _pImpl->pressEffect->draw(1.0f, false);
  delete _pImpl->pressEffect;
  _pImpl->pressEffect = nullptr;
}
