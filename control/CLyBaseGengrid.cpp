/*
 * Builds the horizontal, non-scrolling gengrid that the screens fill with items, and refreshes its
 * realized items when the language changes. create must succeed before onChangeLanguage has
 * anything to update. The object is registered as the callback's data, so it must outlive the
 * gengrid's language callback.
 */
#include "control/CLyBaseGengrid.h"

#include <Elementary.h>

#include "platform/core/CLyLog.h"

bool CLyBaseGengrid::create(Evas_Object* win, Evas_Object* parent) {
  if (!win) {
    LYLOG_E("Invalid win");
    return false;
  }
  if (!parent) {
    LYLOG_E("Invalid parent");
    return false;
  }
  Evas_Object* gengrid = elm_gengrid_add(parent);
  if (!gengrid) {
    LYLOG_E("Cannot create gengrid");
    return false;
  }
  // The fields are set only once the gengrid exists, so a failed create leaves the object
  // unchanged.
  _win = win;
  _parent = parent;
  _gengrid = gengrid;
  // Items start at the left edge and are centred vertically.
  elm_gengrid_align_set(gengrid, 0.0, 0.5);
  elm_scroller_bounce_set(gengrid, EINA_FALSE, EINA_FALSE);
  elm_scroller_policy_set(gengrid, ELM_SCROLLER_POLICY_OFF, ELM_SCROLLER_POLICY_OFF);
  elm_gengrid_horizontal_set(gengrid, EINA_TRUE);
  // A click on the selected item selects it again: the screens decide what
  // a repeated click means.
  elm_gengrid_select_mode_set(gengrid, ELM_OBJECT_SELECT_MODE_ALWAYS);
  evas_object_size_hint_weight_set(gengrid, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(gengrid, EVAS_HINT_FILL, EVAS_HINT_FILL);
  evas_object_show(gengrid);
  evas_object_smart_callback_add(gengrid, "language,changed", __onLanguageChanged, this);
  return true;
}

void CLyBaseGengrid::onChangeLanguage() {
  if (_gengrid) elm_gengrid_realized_items_update(_gengrid);
}

void CLyBaseGengrid::__onLanguageChanged(void* data, Evas_Object*, void*) {
  static_cast<CLyBaseGengrid*>(data)->onChangeLanguage();
}
