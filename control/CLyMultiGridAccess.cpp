// Accessible cells: the collage is one painted image, so each cell gets an
// invisible object over it that carries the cell's accessible name ("Photo
// 2 of 4", or an empty cell inviting a picture) for screen readers.

#define EFL_BETA_API_SUPPORT 1  // the accessible name setters
#include <Elementary.h>
#include <libintl.h>

#include <cstdio>

#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridImpl.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"

namespace {
constexpr const char* kTextDomain = "pictavo";

// The translated "Photo %d of %d" (the catalogues' formats are checked to
// match the English one).
__attribute__((format_arg(1))) const char* translated(const char* id) {
  return dgettext(kTextDomain, id);
}
const char* photoFormat() {
  return translated("IDS_PICTAVO_ACCESS_PHOTO_PD_OF_PD");
}
}  // namespace

void CLyMultiGrid::__updateAccessObjects() {
  if (!_pImpl || _pImpl->saveMode || !_pImpl->controlObj || !_pImpl->srcItemList || !_pImpl->drawRectList)
    return;
  std::vector<Evas_Object*>& cells = _pImpl->accessCells;
  const int count = _pImpl->srcItemList->count();
  while ((int)cells.size() > count) {
    elm_access_object_unregister(cells.back());
    evas_object_del(cells.back());
    cells.pop_back();
  }
  while ((int)cells.size() < count) {
    Evas_Object* rect = evas_object_rectangle_add(evas_object_evas_get(_pImpl->controlObj));
    if (!rect) return;
    evas_object_color_set(rect, 0, 0, 0, 0);
    evas_object_pass_events_set(rect, EINA_TRUE);
    // Not a member of the control's layout: a rectangle member of an elm
    // layout hides what the layout swallows. Plain objects, over it as the
    // newest of their layer.
    evas_object_show(rect);
    if (!elm_access_object_register(rect, _pImpl->layout))
      LYLOG_W("Cell %d has no access object", (int)cells.size());
    cells.push_back(rect);
  }
  for (int i = 0; i < count; ++i) {
    const CLyFloatRectangle r = _pImpl->drawRectList->get(i);
    evas_object_move(cells[i], (int)r.x1, (int)r.y1);
    evas_object_resize(cells[i], (int)r.x2, (int)r.y2);
    CLyMultiGridSrcItem* item = _pImpl->srcItemList->get(i);
    char name[128];
    if (item && item->isFake())
      snprintf(name, sizeof name, "%s", dgettext(kTextDomain, "IDS_PICTAVO_ACCESS_EMPTY_CELL"));
    else
      snprintf(name, sizeof name, photoFormat(), i + 1, count);
    if (Evas_Object* access = elm_access_object_get(cells[i])) {
      efl_access_object_i18n_name_set(access, name);
      efl_access_object_role_set(access, EFL_ACCESS_ROLE_IMAGE);
      elm_access_info_set(access, ELM_ACCESS_INFO, name);
    }
  }
}

const char* CLyMultiGrid::getCellAccessName(int index) const {
  if (!_pImpl || index < 0 || index >= (int)_pImpl->accessCells.size()) return nullptr;
  Evas_Object* access = elm_access_object_get(_pImpl->accessCells[index]);
  return access ? efl_access_object_i18n_name_get(access) : nullptr;
}

void CLyMultiGrid::__deleteAccessObjects() {
  if (!_pImpl) return;
  // Unregistered first: the access object would otherwise reach for the
  // deleted rectangle when the layout goes.
  for (Evas_Object* rect : _pImpl->accessCells) {
    elm_access_object_unregister(rect);
    evas_object_del(rect);
  }
  _pImpl->accessCells.clear();
}
