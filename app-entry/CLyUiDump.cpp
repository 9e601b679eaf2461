/*
 * Writes a text picture of the collage screen to the file named by PICTAVO_UI_DUMP. CLyUiDumpApp
 * starts a 0.1 s timer once the app is created, and on each tick _write builds the whole text from
 * the window and the main view. Only when that text differs from the last one stored is it written
 * to PATH.part and renamed over PATH. dumpMainView reads the view state, the grid, cells, items,
 * focus-box grips, the toolbar, whichever panels sit in the layout's parts, the save button and
 * the editor. Positions are the centres of visible objects in window coordinates.
 */
#include "app-entry/CLyUiDump.h"

#include <Elementary.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app-assist/WWindowController.h"
#include "common/CLyThemeNames.h"
#include "control/CLyColorSelector.h"
#include "control/CLyFocusBox.h"
#include "control/CLyGengrid.h"
#include "control/CLyMultiGrid.h"
#include "control/CLySliders.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/core/CLyLog.h"
#include "view/CLyEditEffectView.h"
#include "view/CLyMainView.h"

namespace {

constexpr double kTickSeconds = 0.1;

// Returns the controller wrapping the content of a layout part. dynamic_cast yields null when the
// part is empty or holds another kind of control, so a closed or different panel is simply left
// out.
template <typename T>
T* partControl(Evas_Object* layout, const char* part) {
  Evas_Object* content = layout ? elm_object_part_content_get(layout, part) : nullptr;
  return content ? dynamic_cast<T*>(app_assist::WViewController::fromEvasObj(content)) : nullptr;
}

// False for a null, hidden or zero-sized object. Example: x 100, w 51 gives cx 125, because
// integer division drops the half.
bool centre(Evas_Object* obj, int& cx, int& cy) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!obj || !evas_object_visible_get(obj)) return false;
  evas_object_geometry_get(obj, &x, &y, &w, &h);
  cx = x + w / 2;
  cy = y + h / 2;
  return w > 0 && h > 0;
}

// Item centres of a gengrid (realised items only: a scrolled-off one is not there to touch).
void dumpGengrid(std::ostringstream& out, const char* key, Evas_Object* gengrid, bool withSelection) {
  if (!gengrid) return;
  // The index counts every item, realised or not, so a number names the same item even when others
  // before it are skipped.
  int i = 0;
  for (Elm_Object_Item* item = elm_gengrid_first_item_get(gengrid); item;
       item = elm_gengrid_item_next_get(item), ++i) {
    // The track object follows the item's on-screen view and is released right after its geometry
    // is read.
    Evas_Object* track = elm_object_item_track(item);
    int cx = 0, cy = 0;
    const bool shown = centre(track, cx, cy);
    elm_object_item_untrack(item);
    if (!shown) continue;
    out << key << " " << i << " " << cx << " " << cy;
    if (withSelection) out << " " << (elm_gengrid_item_selected_get(item) ? 1 : 0);
    out << "\n";
  }
}

void dumpMainView(std::ostringstream& out, CLyMainView* view) {
  CLyMultiGrid* grid = view->getMultiGrid();
  const CLyMultiGridSrcItemList* items = view->getSrcItemList();
  // The "layout" field is printed as the photo count and the layout style joined by a colon.
  out << "state decoding " << (view->isDecoding() ? 1 : 0) << " photos " << view->getImageCount()
      << " layout " << view->getImageCount() << ":" << view->getLayoutStyle() << " ratio " << view->getRatio()
      << " tab " << view->getCurrentTab() << " selected " << (grid ? grid->getCurrentIndex() : -1) << " mode "
      << (grid ? grid->getInteractionMode() : -1) << " changed " << (grid && grid->isChanged() ? 1 : 0)
      << "\n";
  if (grid) {
    // The four components of the colour are printed in order on the border line.
    const CLyRectangle& bg = grid->getBackgroundColor();
    out << "border margin " << grid->getMarginValue() << " roundness " << grid->getRoundnessValue()
        << " background " << bg.x << " " << bg.y << " " << bg.w << " " << bg.h << "\n";
    if (const CLyRectangle* c = grid->getCollageRect())
      out << "collage " << c->x << " " << c->y << " " << c->w << " " << c->h << "\n";
    int x = 0, y = 0, w = 0, h = 0;
    evas_object_geometry_get(grid->getEvasObj(), &x, &y, &w, &h);
    out << "touch " << x << " " << y << " " << w << " " << h << "\n";
  }
  const CLyMultiGridDrawRectList* cells = view->getDrawRectList();
  // Corner coordinates are truncated toward zero when cast to int.
  for (int i = 0; cells && i < cells->getCount(); ++i) {
    const CLyFloatRectangle r = cells->get(i);
    out << "cell " << i << " " << (int)r.x1 << " " << (int)r.y1 << " " << (int)r.x2 << " " << (int)r.y2
        << "\n";
  }
  for (int i = 0; items && i < items->count(); ++i) {
    CLyMultiGridSrcItem* item = items->get(i);
    // Null items are skipped; a crop line appears only when the item has a source rectangle, while
    // scale and photo lines are always written.
    if (!item) continue;
    if (const CLyRectangle* c = item->getSrcRect())
      out << "crop " << i << " " << c->x << " " << c->y << " " << c->w << " " << c->h << "\n";
    out << "scale " << i << " " << item->getScale() << "\n";
    out << "photo " << i << " " << item->getPath() << "\n";
  }
  if (CLyFocusBox* box = grid ? grid->getFocusBox() : nullptr) {
    // Only grips that are visible and have a size produce a handler line.
    for (int i = 0; i < CLyFocusBox::kGripCount; ++i) {
      int cx = 0, cy = 0;
      if (centre(box->getGrip(i), cx, cy)) out << "handler " << i << " " << cx << " " << cy << "\n";
    }
  }
  if (CLyGengrid* toolbar = view->getToolbar()) dumpGengrid(out, "toolbar", toolbar->getGengrid(), false);
  Evas_Object* layout = view->getEvasObj();
  if (auto* options = partControl<CLyGengrid>(layout, LyTheme::Base::kGengridOptions))
    dumpGengrid(out, "option", options->getGengrid(), true);
  if (auto* sliders = partControl<CLySliders>(layout, LyTheme::Base::kBorderOptions)) {
    const char* parts[] = {LyTheme::Border::kSlider1, LyTheme::Border::kSlider2};
    for (int i = 0; i < 2; ++i) {
      Evas_Object* slider = elm_object_part_content_get(sliders->getEvasObj(), parts[i]);
      if (!slider) continue;
      Evas_Object* edje = elm_layout_edje_get(slider);
      int ex = 0, ey = 0, kx = 0, ky = 0, kw = 0, kh = 0, bx = 0, by = 0, bw = 0, bh = 0;
      evas_object_geometry_get(edje, &ex, &ey, nullptr, nullptr);
      // Part geometry is relative to the edje object, so the knob centre adds the object origin:
      // edje at 40,1500 with the knob at 200,10 and size 30x30 gives 255,1525.
      edje_object_part_geometry_get(edje, "elm.dragable.slider", &kx, &ky, &kw, &kh);
      edje_object_part_geometry_get(edje, "elm.swallow.bar", &bx, &by, &bw, &bh);
      out << "slider " << i << " " << ex + kx + kw / 2 << " " << ey + ky + kh / 2 << " " << ex + bx << " "
          << ey + by << " " << bw << " " << bh << " " << elm_slider_value_get(slider) << "\n";
    }
    int cx = 0, cy = 0;
    if (centre(elm_object_part_content_get(sliders->getEvasObj(), LyTheme::Border::kColorIcon), cx, cy))
      out << "colorbutton " << cx << " " << cy << "\n";
  }
  if (auto* selector = partControl<CLyColorSelector>(layout, LyTheme::Base::kColorPicker)) {
    int i = 0;
    // As with gengrid items, the index counts every palette item, including those not shown.
    for (const Eina_List* l = elm_colorselector_palette_items_get(selector->getEvasObj()); l;
         l = eina_list_next(l), ++i) {
      auto* item = static_cast<Elm_Object_Item*>(eina_list_data_get(l));
      int r = 0, g = 0, b = 0, a = 0, cx = 0, cy = 0;
      elm_colorselector_palette_item_color_get(item, &r, &g, &b, &a);
      Evas_Object* track = elm_object_item_track(item);
      const bool shown = centre(track, cx, cy);
      elm_object_item_untrack(item);
      if (shown)
        out << "palette " << i << " " << cx << " " << cy << " " << r << " " << g << " " << b << " " << a
            << "\n";
    }
  }
  int cx = 0, cy = 0;
  // The last field is 1 when the button is not disabled.
  if (centre(view->getSaveButton(), cx, cy))
    out << "save " << cx << " " << cy << " " << (elm_object_disabled_get(view->getSaveButton()) ? 0 : 1)
        << "\n";
  if (!view->getSavedPath().empty()) out << "saved " << view->getSavedPath() << "\n";
  if (auto* editor = partControl<CLyEditEffectView>(layout, LyTheme::Base::kEditView)) {
    out << "editor selected " << editor->getSelectedEffect() << "\n";
    if (CLyGengrid* effects = editor->getEffectList())
      dumpGengrid(out, "editor effect", effects->getGengrid(), false);
    if (centre(editor->getApplyButton(), cx, cy)) out << "editor apply " << cx << " " << cy << "\n";
  }
}

}  // namespace

// An empty value counts as unset, so no dump is made.
const char* CLyUiDumpApp::dumpPath() {
  const char* path = getenv("PICTAVO_UI_DUMP");
  return path && *path ? path : nullptr;
}

bool CLyUiDumpApp::onCreate() {
  if (!CLyApp::onCreate()) return false;
  _tick = ecore_timer_add(kTickSeconds, __onTick, this);
  return true;
}

void CLyUiDumpApp::onTerminate() {
  if (_tick) ecore_timer_del(_tick);
  _tick = nullptr;
  CLyApp::onTerminate();
}

Eina_Bool CLyUiDumpApp::__onTick(void* data) {
  // Always renews, so the timer runs until onTerminate deletes it.
  static_cast<CLyUiDumpApp*>(data)->_write();
  return ECORE_CALLBACK_RENEW;
}

void CLyUiDumpApp::_write() {
  app_assist::WWindowController* controller = getWindowController();
  Evas_Object* win = controller ? controller->getEvasObj() : nullptr;
  // Before the window exists there is nothing to describe, and the file is left as it is.
  if (!win) return;
  std::ostringstream out;
  int w = 0, h = 0;
  evas_object_geometry_get(win, nullptr, nullptr, &w, &h);
  out << "window " << w << " " << h << "\n";
  if (CLyMainView* view = getMainView()) dumpMainView(out, view);
  const std::string text = out.str();
  // An unchanged screen costs no file access.
  if (text == _last) return;
  // Relies on PICTAVO_UI_DUMP being set; main creates this app only in that case.
  const std::string path = dumpPath();
  const std::string temp = path + ".part";
  FILE* f = fopen(temp.c_str(), "w");
  if (!f) {
    LYLOG_E("Cannot write the UI dump %s", temp.c_str());
    return;
  }
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose is checked because buffered data can fail to reach the file on close. _last changes
  // only after a successful rename, so a failed write is tried again on the next tick.
  if (fclose(f) == 0 && ok && rename(temp.c_str(), path.c_str()) == 0) _last = text;
}
