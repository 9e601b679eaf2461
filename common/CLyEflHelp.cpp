/*
 * Builds elementary layouts that expand and fill their parent, and converts design sizes to
 * on-screen pixels. One overload loads a group from an edje file and returns null on any failure;
 * the other uses the theme's application layout, falls back to a bundled edje file, and returns
 * the shown layout even when neither loads.
 */
#include "common/CLyEflHelp.h"

#include <Elementary.h>

#include <cstdlib>

#include "common/CLyUtil.h"
#include "platform/core/CLyLog.h"

Evas_Object* CLyEflHelp::createLayout(Evas_Object* parent, const char* edjFile, const char* group,
                                      const char* name) {
  Evas_Object* layout = elm_layout_add(parent);
  if (!layout) {
    LYLOG_E("Cannot create layout");
    return nullptr;
  }
  if (!elm_layout_file_set(layout, edjFile, group)) {
    LYLOG_E("Cannot load %s from %s", group ? group : "(null)", edjFile ? edjFile : "(null)");
    // Deleting the half-built layout leaves nothing behind on failure.
    evas_object_del(layout);
    return nullptr;
  }
  evas_object_size_hint_weight_set(layout, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(layout, EVAS_HINT_FILL, EVAS_HINT_FILL);
  evas_object_name_set(layout, name);
  return layout;
}

Evas_Object* CLyEflHelp::createLayout(Evas_Object* parent, const char* name) {
  Evas_Object* layout = elm_layout_add(parent);
  if (!layout) {
    LYLOG_E("Cannot create layout");
    return nullptr;
  }
  if (!elm_layout_theme_set(layout, "layout", "application", "default")) {
    // Without the theme extension loaded the theme may lack the group; the
    // framework's own copy stands in.
    char* edj = CLyUtil::getEdjPath("edje/WDefaultView.edj");
    if (!edj || !elm_layout_file_set(layout, edj, "application"))
      LYLOG_E("No application layout in the theme");
    free(edj);
  }
  evas_object_size_hint_weight_set(layout, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(layout, EVAS_HINT_FILL, EVAS_HINT_FILL);
  evas_object_name_set(layout, name);
  evas_object_show(layout);
  return layout;
}

int CLyEflHelp::scaledSize(double designSize) {
  double base = elm_app_base_scale_get();
  // A base scale of zero or below counts as 1, so the division never divides by zero.
  if (base <= 0.0) base = 1.0;
  // The result truncates toward zero: a design size of 100 with config scale 1.5 and base 1.0
  // gives 150.
  return (int)(designSize * elm_config_scale_get() / base);
}
