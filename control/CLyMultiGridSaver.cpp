/*
 * Renders a collage for saving with a second, hidden save-mode collage control built at the save
 * size, instead of scaling what is on screen. `save` first checks the request and works out the
 * save size. It then copies the caller's cell layout into a list it owns and builds the grid from
 * that copy and the caller's items. The grid is prepared, refreshed, saved and destroyed in that
 * order. The grid refits every crop to its save-size cell, so a `CropSnapshot` taken before the
 * grid exists puts the caller's crops back when `save` returns.
 */
#include "control/CLyMultiGridSaver.h"

#include <new>
#include <vector>

#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"

namespace {

// The save pass fits every crop to its (save-size) cell; the user's crops
// on screen must come out of a save unchanged.
class CropSnapshot {
 public:
  // Keeps one entry per item index, so the destructor can match entries to items. An item without
  // a crop gets a default rectangle and a false flag.
  explicit CropSnapshot(CLyMultiGridSrcItemList* items) : mItems(items) {
    for (int i = 0; i < items->count(); i++) {
      CLyMultiGridSrcItem* item = items->get(i);
      const CLyRectangle* crop = item ? item->getSrcRect() : nullptr;
      mCrops.push_back(crop ? *crop : CLyRectangle());
      mHave.push_back(crop != nullptr);
    }
  }
  // Runs as `save` returns, after the save grid has refitted the crops. It hands each recorded
  // crop back to its item as a newly allocated rectangle. Items that had no crop, or that now have
  // no bitmap, are skipped. The loop stops at the shorter of the current item count and the
  // snapshot.
  ~CropSnapshot() {
    for (int i = 0; i < mItems->count() && (size_t)i < mCrops.size(); i++) {
      CLyMultiGridSrcItem* item = mItems->get(i);
      if (!item || !mHave[i] || !item->getBitmap()) continue;
      CLyRectangle* crop = new (std::nothrow) CLyRectangle(mCrops[i]);
      if (crop) item->setSrcRect(crop);
    }
  }
  // Not copyable, so one snapshot restores each crop once.
  CropSnapshot(const CropSnapshot&) = delete;
  CropSnapshot& operator=(const CropSnapshot&) = delete;

 private:
  CLyMultiGridSrcItemList* mItems;
  std::vector<CLyRectangle> mCrops;
  // Parallel to `mCrops`: true where the item had a crop when the snapshot was taken.
  std::vector<bool> mHave;
};

}  // namespace

CLySavedCollage CLyMultiGridSaver::save(Evas_Object* win, Evas_Object* parent,
                                        const CLyMultiGridSaveRequest& request, const std::string& path) {
  CLySavedCollage saved;
  if (!request.cells || !request.items || request.items->count() < 1) {
    LYLOG_E("Nothing to save");
    return saved;
  }
  int width = 0, height = 0;
  // A non-empty `screenSizes` picks the overload that sizes from the screen decode sizes rather
  // than from the items' own bitmaps.
  const bool sized =
      request.screenSizes.empty()
          ? CLyMultiGrid::computeSaveSize(request.items, request.ratio, request.limit, width, height)
          : CLyMultiGrid::computeSaveSize(request.screenSizes, request.ratio, request.limit, width, height);
  if (!sized) {
    LYLOG_E("Failed to get save size");
    return saved;
  }
  LYLOG_D("save size: %d x %d", width, height);

  CLyMultiGridDrawRectList* cells = new (std::nothrow) CLyMultiGridDrawRectList();
  if (!cells) {
    LYLOG_E("Failed to create drawRectList");
    return saved;
  }
  // The grid works on this copy, so the caller's cells stay as they were; the style index is not
  // part of the copy and is set separately.
  request.cells->copyItems(cells);
  cells->setStyleIndex(request.cells->getStyleIndex());

  // Declared before the grid is built, so its destructor runs at return, after the grid has been
  // destroyed and the copied cells deleted.
  CropSnapshot snapshot(request.items);
  CLyMultiGrid* grid = new (std::nothrow) CLyMultiGrid(cells, request.items, width, height);
  if (!grid) {
    LYLOG_E("Failed to create multiGrid");
  } else {
    grid->setSaveMode(true);
    grid->setSaveSegments(request.segments);
    // The save grid renders without GL, with the request's ratio, colour and border values.
    grid->setUseGl(false);
    grid->setViewRatio(request.ratio, false);
    grid->setBackgroundColor(request.background);
    grid->setBorderMarginValue(request.margin);
    grid->setBorderRoundnessValue(request.roundness);
    if (!grid->prepare(win, parent) || !grid->create(parent, nullptr)) {
      LYLOG_E("Failed to create multiGrid view");
      grid->destroy();
    } else {
      grid->refresh();
      saved.result = grid->save(path, &saved.path);
      grid->destroy();
    }
  }
  // The copied cells are owned here and are cleared before the list is deleted.
  cells->clear(true);
  delete cells;
  // The size is reported only for a save that did not fail; otherwise width and height stay 0.
  if (saved.result != CLySaveResult::FAILED) {
    saved.width = width;
    saved.height = height;
  }
  return saved;
}
