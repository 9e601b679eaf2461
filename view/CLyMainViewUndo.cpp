// Undo and redo of every edit of the collage. After each edit the whole
// model (CLyCollageState) is recorded as a step; undo and redo put a
// recorded state back. Bitmaps are not copied into steps: a photo that
// leaves the screen is handed to the history, which keeps it only while a
// step shows it, within its memory bound; otherwise it is decoded again.

#include <new>

#include "codec/Bitmap.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyUndoHistory.h"
#include "platform/core/CLyLog.h"
#include "view/CLyMainView.h"
#include "view/CLyMainViewImpl.h"

bool CLyMainView::undo() {
  return _undo();
}

bool CLyMainView::redo() {
  return _redo();
}

bool CLyMainView::canUndo() const {
  return _canUndo();
}

bool CLyMainView::canRedo() const {
  return _canRedo();
}

const CLyUndoHistory* CLyMainView::getHistory() const {
  return _pv->history.get();
}

bool CLyMainView::_canUndo() const {
  return _pv->history && _pv->history->canUndo() && !_pv->decoding;
}

bool CLyMainView::_canRedo() const {
  return _pv->history && _pv->history->canRedo() && !_pv->decoding;
}

bool CLyMainView::_undo() {
  if (!_canUndo()) return false;
  LYLOG_D("Undo (%d steps left)", _pv->history->undoCount() - 1);
  return _applyHistoryState(_pv->history->undo(), true);
}

bool CLyMainView::_redo() {
  if (!_canRedo()) return false;
  LYLOG_D("Redo (%d steps left)", _pv->history->redoCount() - 1);
  return _applyHistoryState(_pv->history->redo(), false);
}

bool CLyMainView::_applyHistoryState(const CLyCollageState* state, bool undoing) {
  if (!state) return false;
  CLyMultiGrid* grid = getMultiGrid();
  _pv->refocus = grid ? grid->getCurrentIndex() : -1;
  _pv->swapSource = -1;
  _pv->lastEditKind.clear();
  _pv->applyingHistory = true;
  // A copy: applying may change the history (a photo handed back to it).
  const CLyCollageState target = *state;
  if (applyState(target)) return true;
  LYLOG_E("Failed to %s", undoing ? "undo" : "redo");
  _pv->applyingHistory = false;
  if (undoing)
    _pv->history->redo();
  else
    _pv->history->undo();
  return false;
}

// Every applied state ends here (after its photos decoded, when some had to).
void CLyMainView::_onStateApplied() {
  CLyMultiGrid* grid = getMultiGrid();
  if (!_pv->applyingHistory) {
    // A state put on the screen from elsewhere (a saved collage opened
    // again) starts the history afresh.
    _resetHistory();
    return;
  }
  _pv->applyingHistory = false;
  if (!grid) return;
  // Back at the saved state the collage counts as unchanged: Save is off.
  grid->notifyChanged(!_pv->history->isSaved());
  if (_pv->refocus >= 0) grid->selectCell(_pv->refocus);
  _pv->refocus = -1;
}

void CLyMainView::_resetHistory() {
  if (!_pv->history) _pv->history.reset(new (std::nothrow) CLyUndoHistory());
  if (!_pv->history) {
    LYLOG_E("Failed to create history");
    return;
  }
  _pv->history->reset(captureState());
  _pv->lastEditKind.clear();
}

// Records the collage as it is now as a step. An edit of the same kind
// (`kind`, a slider moving on) right after the last one amends that step.
void CLyMainView::_commitEdit(const char* kind) {
  if (!_pv->history || _pv->applyingHistory || _pv->decoding) return;
  const CLyCollageState state = captureState();
  const bool same = kind && _pv->lastEditKind == kind;
  const bool recorded = same ? _pv->history->amend(state) : _pv->history->commit(state);
  if (recorded) LYLOG_D("Step %d recorded%s", _pv->history->undoCount(), same ? " (amended)" : "");
  _pv->lastEditKind = kind ? kind : "";
}

void CLyMainView::_keepPhoto(const std::string& path, const std::vector<CLyCellEdit>& edits, Bitmap* bitmap) {
  if (_pv->history)
    _pv->history->keep(path, edits, bitmap);
  else
    delete bitmap;
}

Bitmap* CLyMainView::_takeKeptBitmap(const std::string& path, const std::vector<CLyCellEdit>& edits,
                                     int& turns) {
  turns = 0;
  return _pv->history ? _pv->history->take(path, edits, turns) : nullptr;
}
