/*
 * Rebuilds a cell's photo from its saved state. lyReplayCellEdits runs the saved turns and effects
 * in order on the freshly decoded bitmap and keeps only those that worked. lyApplyCellCrop then
 * maps the saved crop from the size the photo had when it was saved onto the bitmap's current
 * size. The replay changes the bitmap, so it comes before the crop that reads the item's size.
 */
#include "view/CLyCellRestore.h"

#include <cmath>
#include <new>
#include <vector>

#include "common/CLyRectangle.h"
#include "model/CLyCollageState.h"
#include "model/CLyMultiGridSrcItem.h"
#include "platform/core/CLyLog.h"
#include "view/CLyCellEffect.h"

namespace {

// Rescales a coordinate by to / from and rounds to nearest: a crop edge of 100 on a 2000 px wide
// photo becomes 50 on a 1000 px decode. A from of 0 or less leaves the value unchanged.
int scaled(int value, int to, int from) {
  return from > 0 ? (int)std::lround((double)value * to / from) : value;
}

}  // namespace

int lyReplayCellEdits(CLyMultiGridSrcItem* item) {
  if (!item || !item->getBitmap()) return 0;
  std::vector<CLyCellEdit> kept;
  int dropped = 0;
  // The edits run in their saved order, because a turn changes the axes that the later effects and
  // the crop see.
  for (const CLyCellEdit& edit : item->getEdits()) {
    // Turns always succeed and are always kept; only effects can be dropped.
    if (edit.kind == CLyCellEdit::ROTATE) {
      item->rotate(3);  // what the rotate button does
      kept.push_back(edit);
    } else if (lyApplyCellEffect(item->getBitmap(), edit.effect, edit.strength)) {
      kept.push_back(edit);
    } else {
      LYLOG_W("Effect %d not replayed", edit.effect);
      dropped++;
    }
  }
  // The item's list is replaced by the edits that worked, so a later save leaves out the dropped
  // ones.
  item->setEdits(kept);
  return dropped;
}

void lyApplyCellCrop(CLyMultiGridSrcItem* item, const CLyCellState& cell) {
  // Fake items, items without a bitmap and cells saved without a crop keep whatever source
  // rectangle they already have.
  if (!item || !item->getBitmap() || item->isFake() || !cell.hasCrop) return;
  const int w = item->getWidth(), h = item->getHeight();
  // Each edge is scaled on its own axis, so a photo decoded at another aspect still gets a
  // proportional crop.
  auto* crop = new (std::nothrow)
      CLyRectangle(scaled(cell.cropLeft, w, cell.photoWidth), scaled(cell.cropTop, h, cell.photoHeight),
                   scaled(cell.cropRight, w, cell.photoWidth), scaled(cell.cropBottom, h, cell.photoHeight));
  // If the allocation fails, the item keeps its current source rectangle.
  if (crop) item->setSrcRect(crop);
}
