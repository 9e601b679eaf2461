// Desktop convenience of the collage control: Ctrl + mouse wheel over a cell
// zooms its photo as a pinch would, within the same bounds (the source item
// list's pinch rule), one notch at a time.

#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridImpl.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"

void CLyMultiGrid::__onWheelZoom(int x, int y, double step) {
  // A finger (or the mouse button) owns the photos while it is down.
  if (_pImpl->mode != LY_MULTIGRID_MODE_IDLE || _pImpl->zooming) {
    LYLOG_D("Busy[%d], ignore wheel", _pImpl->mode);
    return;
  }
  const int index = __getClickIndex(x, y);
  if (!__isValidItemIndex(index) || __isPlaceholder(index) || !_pImpl->srcItemList) {
    LYLOG_D("No photo under the wheel[%d]", index);
    return;
  }
  if (!_pImpl->srcItemList->pinchZoom(index, (float)step)) {
    LYLOG_D("Failed to zoom by wheel");
    return;
  }
  __fitCrop(index);
  __updateImage(index, __cellRect(index), false);
  notifyChanged(true);
}
