/*
 * The shape rotation of a watched window is stored in the object's data under kRotationKey.
 * window_rotation_watch sets it once, and a resize callback refreshes it and raises
 * "rotation,changed" only when the value actually changes. A nonzero elm rotation always takes
 * precedence over the shape.
 */
#include "platform/window_rotation.h"

#include <Elementary.h>

#include <utility>

namespace {

constexpr const char* kRotationKey = "__@LyShapeRotation";

// Stored plus one, so that "not watched" (null) differs from 0 degrees.
int storedRotation(Evas_Object* win) {
  // An unwatched window has no data, which reads as null, so this returns -1. The rotations 0 and
  // 90 are stored as 1 and 91.
  return (int)(intptr_t)evas_object_data_get(win, kRotationKey) - 1;
}

int shapeRotation(Evas_Object* win) {
  int w = 0, h = 0;
  evas_object_geometry_get(win, nullptr, nullptr, &w, &h);
  // A square window counts as 0 degrees.
  return w > h ? 90 : 0;
}

void onResize(void*, Evas*, Evas_Object* win, void*) {
  const int rotation = shapeRotation(win);
  if (rotation == storedRotation(win)) return;
  evas_object_data_set(win, kRotationKey, (void*)(intptr_t)(rotation + 1));
  evas_object_smart_callback_call(win, "rotation,changed", nullptr);
}

}  // namespace

void window_rotation_watch(Evas_Object* win) {
  // The stored value also keeps a second call from adding a second resize callback.
  if (!win || storedRotation(win) >= 0) return;
  evas_object_data_set(win, kRotationKey, (void*)(intptr_t)(shapeRotation(win) + 1));
  evas_object_event_callback_add(win, EVAS_CALLBACK_RESIZE, onResize, nullptr);
}

int window_rotation_get(Evas_Object* win) {
  if (!win) return 0;
  const int device = elm_win_rotation_get(win);
  if (device != 0) return device;
  const int shape = storedRotation(win);
  return shape < 0 ? 0 : shape;
}

void window_screen_size_get(Evas_Object* win, int* w, int* h) {
  int width = 0, height = 0;
  if (win && storedRotation(win) >= 0 && elm_win_rotation_get(win) == 0) {
    evas_object_geometry_get(win, nullptr, nullptr, &width, &height);
    // For example, a watched 1280x720 window reports 720x1280.
    if (storedRotation(win) == 90) std::swap(width, height);
  } else if (win) {
    elm_win_screen_size_get(win, nullptr, nullptr, &width, &height);
  }
  if (w) *w = width;
  if (h) *h = height;
}
