#pragma once
// The window's rotation as the application sees it. A device window turns
// with the device (elm_win_rotation_get); a desktop window "turns" when the
// user makes it wider than tall: 90 degrees (landscape), else 0 (portrait).
// A watched window reports each change as the "rotation,changed" smart
// event, as a turning device does.

#include <Evas.h>

// Starts following the window's shape (the desktop stand-in). Idempotent.
void window_rotation_watch(Evas_Object* win);

// Degrees: the device's rotation when one is set, else the shape's.
int window_rotation_get(Evas_Object* win);

// The size of the screen the application fills, as at rotation 0 (portrait
// order for a device; for a watched desktop window its own size, so that
// turning it by the rotation gives the window back).
void window_screen_size_get(Evas_Object* win, int* w, int* h);
