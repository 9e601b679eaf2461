#pragma once
// Finding and touching what the collage screen shows: toolbar and grid
// items, the open panels and the effect editor, the rendered frame, and
// saving through the title's Save button with the picture read back.

#include <Ecore_Evas.h>
#include <Elementary.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec/Bitmap.h"
#include "codec/BitmapFactory.h"
#include "codec/DecodeOptions.h"
#include "common/CLyPoint.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengrid.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/app_private.h"
#include "platform/brelmo_log.h"
#include "platform/notification.h"
#include "tests/app/AppRunner.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"
#include "view/CLyEditEffectView.h"
#include "view/CLyMainView.h"

namespace pictavo::test {

// The screen's tests: English texts, a toolkit up, no notification left
// from an earlier test, and small camera-like photos in a folder of their own.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", "en", 1);
    setlocale(LC_ALL, "");
    ensureElm();
    notification_clear_posted();
  }
  std::string photo(const std::string& name, unsigned seed, int w = 640, int h = 480) {
    const std::string path = mDir.file(name);
    EXPECT_TRUE(writeJpeg(path, w, h, photoLike(seed)));
    return path;
  }
  TempDir mDir;
};

// The loop as the running app makes it, idlers included (the shared
// runMainLoop makes quick iterations, which never call idlers; the screen
// opens its editor and answers the launch from idlers): whole iterations,
// none blocking longer than a millisecond.
template <typename Pred>
bool pumpUntil(Pred done, double timeoutSeconds) {
  Ecore_Timer* wake = ecore_timer_add(
      0.001, [](void*) { return static_cast<Eina_Bool>(ECORE_CALLBACK_RENEW); }, nullptr);
  const double end = ecore_time_get() + timeoutSeconds;
  bool finished = done();
  while (!finished && ecore_time_get() < end) {
    ecore_main_loop_iterate_may_block(1);
    finished = done();
  }
  if (wake) ecore_timer_del(wake);
  return finished;
}
inline void pump(double seconds) {
  pumpUntil([] { return false; }, seconds);
}

// Toolbar items with a cell selected.
enum CellAction { CELL_ROTATE = 0, CELL_REPLACE = 1, CELL_EFFECT = 2, CELL_REMOVE = 3 };

// Waits until the screen shows its photos.
inline bool waitForPhotos(TestApp& app, double timeout = 10.0) {
  return pumpUntil(
      [&] {
        CLyMainView* view = app.getMainView();
        return view && view->getMultiGrid() && !view->isDecoding() && view->getSrcItemList()->count() >= 2 &&
               view->getSrcItemList()->get(0)->getBitmap();
      },
      timeout);
}

inline CLyPoint centreOf(Evas_Object* obj) {
  int x = 0, y = 0, w = 0, h = 0;
  evas_object_geometry_get(obj, &x, &y, &w, &h);
  return CLyPoint(x + w / 2, y + h / 2);
}

inline CLyPoint itemCentre(Elm_Object_Item* item) {
  Evas_Object* track = elm_object_item_track(item);
  CLyPoint p = track ? centreOf(track) : CLyPoint(-1, -1);
  elm_object_item_untrack(item);
  return p;
}

inline void tapAt(Pointer& pointer, const CLyPoint& p) {
  pointer.tap(p.x, p.y);
}

// Waits while a notice lies over the bottom of the screen, or the screen
// takes no input for a moment after it opened the picker.
inline void waitUntilTouchable(Evas_Object* obj) {
  Evas* evas = evas_object_evas_get(obj);
  auto frozen = [obj] {
    for (Evas_Object* o = obj; o; o = evas_object_smart_parent_get(o))
      if (evas_object_freeze_events_get(o)) return true;
    return false;
  };
  pumpUntil([&] { return !evas_object_name_find(evas, NOTIFICATION_TOAST_NAME) && !frozen(); }, 5.0);
}

// Brings item `index` of a grid into view and taps it.
inline bool tapGridItem(Pointer& pointer, Evas_Object* gengrid, int index) {
  Elm_Object_Item* item = elm_gengrid_first_item_get(gengrid);
  for (int i = 0; item && i < index; ++i) item = elm_gengrid_item_next_get(item);
  if (!item) return false;
  elm_gengrid_item_show(item, ELM_GENGRID_ITEM_SCROLLTO_IN);
  waitUntilTouchable(gengrid);
  // The toolbar may still be sliding in or out: the item must be on the
  // window and at rest.
  Evas_Object* win = elm_object_top_widget_get(gengrid);
  int ww = 0, wh = 0;
  evas_object_geometry_get(win, nullptr, nullptr, &ww, &wh);
  CLyPoint c(-1, -1), last(-2, -2);
  const bool shown = pumpUntil(
      [&] {
        last = c;
        pump(0.05);
        c = itemCentre(item);
        return c.x > 0 && c.y > 0 && c.x < ww && c.y < wh && c.x == last.x && c.y == last.y;
      },
      3.0);
  if (!shown) return false;
  tapAt(pointer, c);
  return true;
}

inline int toolbarItemCount(CLyMainView* view) {
  CLyGengrid* toolbar = view->getToolbar();
  return toolbar ? (int)elm_gengrid_items_count(toolbar->getGengrid()) : -1;
}

inline bool tapToolbar(Pointer& pointer, CLyMainView* view, int index) {
  CLyGengrid* toolbar = view->getToolbar();
  return toolbar && tapGridItem(pointer, toolbar->getGengrid(), index);
}

// The control filling a part of the screen's layout, if it is a T.
template <typename T>
T* partControl(CLyMainView* view, const char* part) {
  Evas_Object* content = elm_object_part_content_get(view->getEvasObj(), part);
  return content ? dynamic_cast<T*>(app_assist::WViewController::fromEvasObj(content)) : nullptr;
}

inline CLyEditEffectView* editor(CLyMainView* view) {
  return partControl<CLyEditEffectView>(view, LyTheme::Base::kEditView);
}

inline CLyPoint cellCentreOf(CLyMainView* view, int index) {
  CLyFloatRectangle r = view->getDrawRectList()->get(index);
  return CLyPoint((int)(r.x1 + r.x2 / 2), (int)(r.y1 + r.y2 / 2));
}

inline bool selectCell(Pointer& pointer, CLyMainView* view, int index) {
  waitUntilTouchable(view->getMultiGrid()->getEvasObj());
  tapAt(pointer, cellCentreOf(view, index));
  return pumpUntil(
      [&] { return view->getMultiGrid()->getCurrentIndex() == index && toolbarItemCount(view) == 4; }, 3.0);
}

// Selects the cell and opens the effect editor for it.
inline CLyEditEffectView* openEditor(Pointer& pointer, CLyMainView* view, int cell) {
  if (!selectCell(pointer, view, cell) || !tapToolbar(pointer, view, CELL_EFFECT)) return nullptr;
  CLyEditEffectView* edit = nullptr;
  pumpUntil(
      [&] {
        edit = editor(view);
        return edit && edit->getEffectList() && edit->getFocusBox();
      },
      5.0);
  pump(0.3);
  return edit;
}

// Drags a slider's knob to `fraction` of its track (past the end for 0
// and 1), as a thumb does.
inline void dragSlider(Pointer& pointer, Evas_Object* slider, double fraction) {
  Evas_Object* edje = elm_layout_edje_get(slider);
  int ex = 0, ey = 0, kx = 0, ky = 0, kw = 0, kh = 0, bx = 0, by = 0, bw = 0, bh = 0;
  evas_object_geometry_get(edje, &ex, &ey, nullptr, nullptr);
  edje_object_part_geometry_get(edje, "elm.dragable.slider", &kx, &ky, &kw, &kh);
  edje_object_part_geometry_get(edje, "elm.swallow.bar", &bx, &by, &bw, &bh);
  const CLyPoint start(ex + kx + kw / 2, ey + ky + kh / 2);
  const int overshoot = fraction <= 0.0 ? -40 : (fraction >= 1.0 ? 40 : 0);
  CLyPoint end = start;
  if (elm_slider_horizontal_get(slider))
    end.x = ex + bx + (int)(bw * fraction) + overshoot;
  else  // standing, inverted: the strength grows upwards
    end.y = ey + by + (int)(bh * (1.0 - fraction)) - overshoot;
  pointer.down(start.x, start.y);
  pump(0.05);
  for (int i = 1; i <= 5; ++i) {
    pointer.move(start.x + (end.x - start.x) * i / 5, start.y + (end.y - start.y) * i / 5);
    pump(0.03);
  }
  // The knob follows the finger through edje's drag messages, which a busy
  // machine delays: the finger lifts once the knob rests (at the end of the
  // track when dragged past it).
  double low = 0, high = 0, last = -1;
  int still = 0;
  elm_slider_min_max_get(slider, &low, &high);
  pumpUntil(
      [&] {
        pump(0.02);
        const double value = elm_slider_value_get(slider);
        still = value == last ? still + 1 : 0;
        last = value;
        const bool atEnd = fraction <= 0.0 ? value == low : (fraction >= 1.0 ? value == high : true);
        return still >= 2 && atEnd;
      },
      3.0);
  pointer.up(end.x, end.y);
  pump(0.2);
}

// A copy of the pixels of an evas image (B, G, R, A bytes).
inline std::vector<uint8_t> imagePixels(Evas_Object* image) {
  int w = 0, h = 0;
  evas_object_image_size_get(image, &w, &h);
  void* data = evas_object_image_data_get(image, EINA_FALSE);
  std::vector<uint8_t> copy;
  if (data) copy.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + (size_t)w * h * 4);
  if (data) evas_object_image_data_set(image, data);
  return copy;
}

// The effect editor's fade-in: done when its photo stops changing.
inline bool waitForEditorStill(CLyEditEffectView* edit, double timeout = 5.0) {
  std::vector<uint8_t> last;
  int still = 0;
  return pumpUntil(
      [&] {
        pump(0.05);
        std::vector<uint8_t> now = imagePixels(edit->getInternalImage());
        still = now == last ? still + 1 : 0;
        last.swap(now);
        return still >= 2;
      },
      timeout);
}

inline std::vector<uint8_t> bitmapPixels(const Bitmap* bitmap) {
  if (!bitmap || !bitmap->getPixels()) return {};
  return std::vector<uint8_t>(bitmap->getPixels(), bitmap->getPixels() + bitmap->getByteSize());
}

// How far pixels are from grey: the mean of |r - g| + |g - b| over a region
// of B, G, R, A pixels (whole image by default).
inline double colourfulness(const uint8_t* pixels, int stride, int x0, int y0, int w, int h) {
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint8_t* p = pixels + (size_t)y * stride + (size_t)x * 4;
      sum += std::abs(p[2] - p[1]) + std::abs(p[1] - p[0]);
    }
  return w > 0 && h > 0 ? sum / ((double)w * h) : 0;
}

// The frame the app shows now, as the buffer engine drew it.
struct Frame {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride() const { return width * 4; }
};
inline Frame renderFrame(TestApp& app) {
  Frame frame;
  Ecore_Evas* ee = ecore_evas_ecore_evas_get(app.evas());
  ecore_evas_manual_render(ee);
  frame.pixels = static_cast<const uint8_t*>(ecore_evas_buffer_pixels_get(ee));
  ecore_evas_geometry_get(ee, nullptr, nullptr, &frame.width, &frame.height);
  return frame;
}

// Taps Save and reads the written picture back (null when nothing was saved).
inline Bitmap* saveAndRead(Pointer& pointer, CLyMainView* view) {
  const std::string before = view->getSavedPath();
  if (elm_object_disabled_get(view->getSaveButton())) return nullptr;
  tapAt(pointer, centreOf(view->getSaveButton()));
  if (!pumpUntil([&] { return view->getSavedPath() != before; }, 10.0)) return nullptr;
  const std::string& path = view->getSavedPath();
  DecodeOptions probe;
  if (!BitmapFactory::parseImage(path, probe)) return nullptr;
  DecodeOptions options;
  options.colorFormat = BITMAP_FORMAT_BGRA;
  return BitmapFactory::decodeFile(path, options, probe.outWidth, probe.outHeight, 0);
}

// A pixel of a bitmap as r, g, b.
struct Rgb {
  int r, g, b;
};
inline Rgb pixelAt(const Bitmap* bitmap, int x, int y) {
  const uint8_t* p = bitmap->getPixels() + (size_t)y * bitmap->getStride() + (size_t)x * 4;
  return Rgb{p[2], p[1], p[0]};
}
inline bool near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Usage-log records of a feature with an extra text.
inline size_t usageRecords(const char* feature, const char* extra) {
  brelmo_log_record_s* records = nullptr;
  size_t count = 0, matching = 0;
  if (brelmo_log_list(&records, &count) != 0) return 0;
  for (size_t i = 0; i < count; ++i)
    if (records[i].feature && strcmp(records[i].feature, feature) == 0 && records[i].extra &&
        strcmp(records[i].extra, extra) == 0)
      ++matching;
  brelmo_log_free_records(records, count);
  return matching;
}

inline std::vector<std::string> postedNotifications() {
  std::vector<std::string> texts;
  for (size_t i = 0; i < notification_get_posted_count(); ++i) {
    char* text = notification_get_posted(i);
    texts.emplace_back(text ? text : "");
    free(text);
  }
  return texts;
}

}  // namespace pictavo::test
