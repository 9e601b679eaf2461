// Undo and redo of every edit of the collage.

#include "platform/core/CLyLog.h"
#include "view/CLyMainView.h"
#include "view/CLyMainViewImpl.h"

bool CLyMainView::_undo() {
  return true;
}

bool CLyMainView::_redo() {
  return true;
}

void CLyMainView::_commitEdit() {}

bool CLyMainView::_canUndo() const {
  return false;
}

bool CLyMainView::_canRedo() const {
  return false;
}
