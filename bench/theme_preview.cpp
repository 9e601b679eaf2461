// Renders the theme's screens with stand-in content on the buffer engine, one
// PNG per scene, to look at the design without a display:
//
//   bench_theme_preview OUT_DIR [WIDTH HEIGHT [SCALE]]   (default 540 960 1.0)
//
// Scenes: the main view (at rest, with each option panel, with a cell
// selected), the effect editor, and the discard popup, in portrait and in
// landscape (the size turned). The language comes from $LANGUAGE as in the
// app. Not a benchmark: it sits here to link the whole app like the other
// sheet generators.

#include <Elementary.h>
#include <cairo.h>
#include <libintl.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/CLyThemeNames.h"
#include "platform/core/app_common.h"
#include "platform/uxt_theme.h"

namespace {

// Resource directory, taken from app_get_resource_path in main; res() joins it to a relative path
// with no separator, so each path it builds relies on this string ending in '/'.
std::string gRes;  // resource directory, ending in '/'

std::string res(const std::string& rel) {
  return gRes + rel;
}

// Looks the id up in the "pictavo" text domain that main binds to the resource locale folder; with
// no catalog entry dgettext hands the id back, so plain labels such as "Square" pass through
// unchanged.
const char* tr(const char* id) {
  return dgettext("pictavo", id);
}

// Turns a design size into pixels as design * scale / base scale, truncated. With main's base
// scale 2.6 and the default scale 1.0, 172 becomes 172 / 2.6 = 66.15, so 66.
int scaled(int design) {
  return static_cast<int>(design * elm_config_scale_get() / elm_app_base_scale_get());
}

// A painted stand-in collage: three "photos" of gradients and shapes.
Evas_Object* standInCollage(Evas_Object* parent, int w, int h) {
  // Paints three rectangles with gradients into a w x h ARGB32 surface, then copies the pixels
  // into a filled Evas image. The area outside the frame keeps the surface's initial transparent
  // pixels.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // Picks the frame width so that a 3:4 portrait frame fits in 92% of both sides. For 540 x 960
  // this is fmin(496.8, 662.4) = 496.8 wide by 662.4 tall at (21.6, 148.8). For the 200 x 200
  // thumbnails it is fmin(184, 138) = 138 wide by 184 tall.
  const double side = std::fmin(w * 0.92, h * 0.92 * 3.0 / 4.0);
  const double cw = side, ch = side * 4.0 / 3.0;
  const double x0 = (w - cw) / 2, y0 = (h - ch) / 2;
  // Each cell is inset by 2% of the frame width, so the white frame fill shows as margins between
  // cells.
  const double m = side * 0.02;
  // The white fill covers the whole frame before the cells are drawn, and it stays visible only in
  // the margins.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, x0, y0, cw, ch);
  cairo_fill(cr);
  struct Cell {
    double l, t, r, b;
    double c1[3], c2[3];
  } cells[] = {{0, 0, 1, 0.55, {0.98, 0.62, 0.35}, {0.35, 0.28, 0.55}},
               {0, 0.55, 0.5, 1, {0.25, 0.55, 0.45}, {0.10, 0.22, 0.18}},
               {0.5, 0.55, 1, 1, {0.55, 0.75, 0.95}, {0.20, 0.35, 0.62}}};
  // Cell edges are fractions of the frame: one full-width cell over the top 55%, then two
  // half-width cells below it.
  for (const Cell& c : cells) {
    const double l = x0 + c.l * cw + m, t = y0 + c.t * ch + m;
    const double r = x0 + c.r * cw - m, b = y0 + c.b * ch - m;
    // The gradient runs vertically from the cell's top edge to its bottom edge, from c1 to c2.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, t, 0, b);
    cairo_pattern_add_color_stop_rgb(g, 0, c.c1[0], c.c1[1], c.c1[2]);
    cairo_pattern_add_color_stop_rgb(g, 1, c.c2[0], c.c2[1], c.c2[2]);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A hill and a sun, so the cells read as photos.
    cairo_save(cr);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 0.05, 0.08, 0.06, 0.55);
    cairo_move_to(cr, l, b);
    cairo_curve_to(cr, l + (r - l) * 0.3, b - (b - t) * 0.55, l + (r - l) * 0.6, b - (b - t) * 0.2, r,
                   b - (b - t) * 0.4);
    cairo_line_to(cr, r, b);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.8);
    // The sun sits 72% across and 30% down the cell, with a radius of 9% of the cell height.
    cairo_arc(cr, l + (r - l) * 0.72, t + (b - t) * 0.3, (b - t) * 0.09, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  // Flushing before the surface data is read makes sure all of cairo's drawing has reached the
  // pixel buffer.
  cairo_surface_flush(s);
  Evas_Object* img = evas_object_image_filled_add(evas_object_evas_get(parent));
  evas_object_image_alpha_set(img, EINA_TRUE);
  evas_object_image_size_set(img, w, h);
  // Copying the data lets the surface be destroyed a few lines later while the image keeps its
  // pixels.
  evas_object_image_data_copy_set(img, cairo_image_surface_get_data(s));
  evas_object_image_data_update_add(img, 0, 0, w, h);
  cairo_surface_destroy(s);
  evas_object_show(img);
  return img;
}

// --- A bare gengrid with the theme's item styles (the real control lives in
// control/; this only feeds the styles) ---
struct Item {
  // Item data for one gengrid entry. Its address is passed as the item data, so the owning vector
  // must not grow or move while a grid that shows it is alive.
  std::string label, icon;
  bool selected = false, disabled = false;
  Evas_Object* photo = nullptr;  // effect thumbnails
};

// Text is given only for the theme's text part. The string is strdup'd because gengrid frees what
// text_get returns.
char* itemText(void* data, Evas_Object*, const char* part) {
  auto* item = static_cast<Item*>(data);
  if (strcmp(part, LyTheme::Item::kText) != 0) return nullptr;
  return strdup(tr(item->label.c_str()));
}

// The icon part gets the item's image file, or a painted 200 x 200 collage when the icon path is
// empty, as it is for every effect item. The shape part gets a floating-style button, and every
// other part stays empty.
Evas_Object* itemContent(void* data, Evas_Object* grid, const char* part) {
  auto* item = static_cast<Item*>(data);
  if (strcmp(part, LyTheme::Item::kIcon) == 0) {
    if (!item->icon.empty()) {
      Evas_Object* icon = elm_image_add(grid);
      elm_image_file_set(icon, res(item->icon).c_str(), nullptr);
      return icon;
    }
    return standInCollage(grid, 200, 200);
  }
  if (strcmp(part, LyTheme::Item::kVgShape) == 0) {
    Evas_Object* shape = elm_button_add(grid);
    elm_object_style_set(shape, LyTheme::Style::kFloatingButton);
    evas_object_show(shape);
    return shape;
  }
  return nullptr;
}

// Builds a gengrid of the given item style with one entry per Item. The item size is scaled from
// design units, and scrolling is off so the whole row or column is laid out at once.
Evas_Object* grid(Evas_Object* parent, const char* style, std::vector<Item>* items, int iw, int ih,
                  bool horizontal, bool textHidden = false) {
  Evas_Object* g = elm_gengrid_add(parent);
  elm_gengrid_horizontal_set(g, horizontal);
  elm_gengrid_item_size_set(g, scaled(iw), scaled(ih));
  elm_gengrid_align_set(g, 0.5, 0.5);
  elm_scroller_policy_set(g, ELM_SCROLLER_POLICY_OFF, ELM_SCROLLER_POLICY_OFF);
  auto* ic = elm_gengrid_item_class_new();
  ic->item_style = style;
  ic->func.text_get = itemText;
  ic->func.content_get = itemContent;
  for (Item& it : *items) {
    Elm_Object_Item* gi = elm_gengrid_item_append(g, ic, &it, nullptr, nullptr);
    if (it.disabled) elm_object_item_disabled_set(gi, EINA_TRUE);
  }
  // The class is freed here, once every item has been appended.
  elm_gengrid_item_class_free(ic);
  // The code re-applies the item states when items are realised.
  evas_object_smart_callback_add(
      g, "realized",
      [](void* hidden, Evas_Object*, void* info) {
        auto* gi = static_cast<Elm_Object_Item*>(info);
        auto* it = static_cast<Item*>(elm_object_item_data_get(gi));
        if (hidden) elm_object_item_signal_emit(gi, LyTheme::Item::kTextHideNow, LyTheme::kSourceElm);
        // Disabled takes precedence over selected, and any item that is neither gets the unselect
        // signal.
        const char* sig = it->disabled   ? LyTheme::Item::kDisabled
                          : it->selected ? LyTheme::Item::kSelectNoSound
                                         : LyTheme::Item::kUnselect;
        elm_object_item_signal_emit(gi, sig, LyTheme::kSourceElm);
      },
      textHidden ? g : nullptr);
  evas_object_show(g);
  return g;
}

// Loads the group from the given file under the resource directory and makes the layout expand and
// fill its slot.
Evas_Object* layoutOf(Evas_Object* parent, const char* file, const char* group) {
  Evas_Object* ly = elm_layout_add(parent);
  elm_layout_file_set(ly, res(file).c_str(), group);
  evas_object_size_hint_weight_set(ly, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(ly, EVAS_HINT_FILL, EVAS_HINT_FILL);
  evas_object_show(ly);
  return ly;
}

// Wraps a styled button in the title-button layout and places it in `part`. It replaces the title
// text colour classes with the accent ones. A null textId leaves the button without text, as the
// back button has.
Evas_Object* titleButton(Evas_Object* parent, const char* style, const char* part, const char* textId,
                         bool disabled) {
  Evas_Object* holder = layoutOf(parent, LyTheme::File::kTitle, LyTheme::Group::kTitleButton);
  Evas_Object* b = elm_button_add(holder);
  elm_object_style_set(b, style);
  // The text is set as translatable in the "pictavo" domain, so it follows the language.
  if (textId) elm_object_domain_translatable_text_set(b, "pictavo", textId);
  uxt_theme_object_replace_color(b, LyTheme::ColorClass::kTitleTextDim, LyTheme::ColorClass::kAccentDim);
  uxt_theme_object_replace_color(b, LyTheme::ColorClass::kTitleText, LyTheme::ColorClass::kAccent);
  elm_object_disabled_set(b, disabled);
  evas_object_show(b);
  elm_object_part_content_set(holder, part, b);
  return holder;
}

void emit(Evas_Object* layout, const char* signal) {
  elm_object_signal_emit(layout, signal, LyTheme::kSourceElm);
}

// Runs the main loop for `seconds`, with short sleeps between iterations, so the layout and the
// transitions started by signals can finish before a capture. The default is 0.6 s.
void settle(double seconds = 0.6) {
  const double end = ecore_time_get() + seconds;
  while (ecore_time_get() < end) {
    ecore_main_loop_iterate();
    usleep(2000);
  }
}

// Forces a render, then wraps the buffer engine's pixels in a cairo surface without copying them,
// with a stride of w * 4, and writes that surface as a PNG. It returns false when the engine gives
// no pixels.
bool savePng(Evas_Object* win, const std::string& path) {
  Ecore_Evas* ee = ecore_evas_ecore_evas_get(evas_object_evas_get(win));
  int w = 0, h = 0;
  ecore_evas_geometry_get(ee, nullptr, nullptr, &w, &h);
  evas_render(evas_object_evas_get(win));
  const void* px = ecore_evas_buffer_pixels_get(ee);
  if (!px) return false;
  cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(const_cast<void*>(px)),
                                                           CAIRO_FORMAT_ARGB32, w, h, w * 4);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

// One scene: the main view in a naviframe page, set up by `setup`.
struct Scene {
  // Window that owns the whole scene; finish deletes it, and every child goes with it.
  Evas_Object* win;
  // Base layout whose parts take the toolbar, the option panels, the collage and the editor.
  Evas_Object* base;
  Evas_Object* navi;
  Elm_Object_Item* page;
};

// Builds a w x h window with a black background and a naviframe, then pushes the base layout as a
// page with no title. The page gets a "more" button, back and Save title buttons, and a painted
// collage in the grid part.
Scene mainView(int w, int h) {
  Scene sc{};
  sc.win = elm_win_add(nullptr, "preview", ELM_WIN_BASIC);
  evas_object_resize(sc.win, w, h);
  Evas_Object* bg = elm_bg_add(sc.win);
  elm_bg_color_set(bg, 0, 0, 0);
  evas_object_size_hint_weight_set(bg, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  elm_win_resize_object_add(sc.win, bg);
  evas_object_show(bg);
  sc.navi = elm_naviframe_add(sc.win);
  evas_object_size_hint_weight_set(sc.navi, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  elm_win_resize_object_add(sc.win, sc.navi);
  evas_object_show(sc.navi);
  sc.base = layoutOf(sc.navi, LyTheme::File::kBase, LyTheme::Group::kBase);
  sc.page = elm_naviframe_item_push(sc.navi, nullptr, nullptr, nullptr, sc.base, nullptr);
  elm_naviframe_item_title_enabled_set(sc.page, EINA_FALSE, EINA_FALSE);
  Evas_Object* more = elm_button_add(sc.navi);
  elm_object_style_set(more, LyTheme::Style::kMoreButton);
  evas_object_show(more);
  elm_object_item_part_content_set(sc.page, "toolbar_more_btn", more);

  elm_object_part_content_set(
      sc.base, LyTheme::Base::kLeftBtn,
      titleButton(sc.base, LyTheme::Style::kBackButton, LyTheme::Title::kPrevBtn, nullptr, false));
  elm_object_part_content_set(sc.base, LyTheme::Base::kRightBtn,
                              titleButton(sc.base, LyTheme::Style::kTitleRightButton,
                                          LyTheme::Title::kRightBtn, "IDS_IMGE_ACBUTTON_SAVE", false));
  const bool land = w > h;
  // The collage gets 60% x 85% of the window in landscape and full width x 75% in portrait. For
  // 960 x 540 that is 576 x 459, with the int conversion truncating.
  int gw = land ? w * 0.6 : w, gh = land ? h * 0.85 : h * 0.75;
  elm_object_part_content_set(sc.base, LyTheme::Base::kGrid, standInCollage(sc.base, gw, gh));
  emit(sc.base, land ? LyTheme::Base::kOrient90 : LyTheme::Base::kOrient0);
  evas_object_show(sc.win);
  return sc;
}

// Item lists filled in main before any scene is built; the grids point into them.
std::vector<Item> gToolbar, gCellbar, gLayouts, gRatios, gEffects;

void setToolbar(Scene& sc, bool cell, int selected, bool textHidden) {
  // Treats the window as landscape when its rotation is a quarter turn or when it is wider than it
  // is tall.
  const bool land = elm_win_rotation_get(sc.win) % 180 != 0 || [&] {
    int w, h;
    evas_object_geometry_get(sc.win, nullptr, nullptr, &w, &h);
    return w > h;
  }();
  std::vector<Item>* items = cell ? &gCellbar : &gToolbar;
  // Marks only the item at `selected` as selected, so -1 leaves none selected.
  for (size_t i = 0; i < items->size(); ++i) (*items)[i].selected = static_cast<int>(i) == selected;
  // In landscape the toolbar is a vertical grid of 120 x 126 cells; in portrait it is a horizontal
  // grid of 172 x 166 cells.
  Evas_Object* g = land ? grid(sc.base, LyTheme::Style::kToolbarLand, items, 120, 126, false, textHidden)
                        : grid(sc.base, LyTheme::Style::kToolbar, items, 172, 166, true, textHidden);
  elm_object_part_content_set(sc.base, LyTheme::Base::kCtrlbar, g);
}

// Waits for the scene to settle, captures it, and deletes the window so the next scene starts from
// a new one.
void finish(Scene& sc, const std::string& path) {
  settle();
  savePng(sc.win, path);
  evas_object_del(sc.win);
}

// Border option panel with two sliders from 0 to 10 (roundness at 3, margin at 6), a
// background-colour label and a colour-picker icon tinted light grey.
Evas_Object* borderPanel(Evas_Object* parent) {
  Evas_Object* ly = layoutOf(parent, LyTheme::File::kBorder, LyTheme::Group::kBorder);
  const char* labels[] = {"IDS_KARVO_HEADER_ROUNDNESS_M_PHOTO", "IDS_KARVO_HEADER_MARGIN_M_PHOTO"};
  const char* slots[] = {LyTheme::Border::kSlider1, LyTheme::Border::kSlider2};
  const char* texts[] = {LyTheme::Border::kSubtitle1, LyTheme::Border::kSubtitle2};
  double values[] = {3, 6};
  for (int i = 0; i < 2; ++i) {
    Evas_Object* s = elm_slider_add(ly);
    elm_object_style_set(s, LyTheme::Style::kSlider);
    elm_slider_min_max_set(s, 0, 10);
    elm_slider_value_set(s, values[i]);
    evas_object_size_hint_weight_set(s, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
    evas_object_size_hint_align_set(s, EVAS_HINT_FILL, EVAS_HINT_FILL);
    evas_object_show(s);
    elm_object_part_content_set(ly, slots[i], s);
    elm_object_domain_translatable_part_text_set(ly, texts[i], "pictavo", labels[i]);
  }
  elm_object_domain_translatable_part_text_set(ly, LyTheme::Border::kBgText, "pictavo",
                                               "IDS_ST_BODY_BG_COLOUR");
  Evas_Object* sw = elm_image_add(ly);
  elm_image_file_set(sw, res("images/pictavo_color_picker.png").c_str(), nullptr);
  elm_image_aspect_fixed_set(sw, EINA_TRUE);
  evas_object_color_set(sw, 236, 236, 238, 255);
  evas_object_show(sw);
  elm_object_part_content_set(ly, LyTheme::Border::kColorIcon, sw);
  return ly;
}

// Each block builds a new main view, sets up one state and writes it as "<tag>-<name>.png" in
// `out`. main calls this twice, the second time with width and height swapped.
void scenes(const std::string& out, int w, int h, const std::string& tag) {
  const bool land = w > h;
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, false, -1, false);
    finish(sc, out + "/" + tag + "-main.png");
  }
  {
    Scene sc = mainView(w, h);
    // When a panel is open in portrait, the toolbar labels are hidden and the toolbar is signalled
    // to the bottom.
    setToolbar(sc, false, 0, !land);
    if (!land) emit(sc.base, LyTheme::Base::kToolbarBottom);
    // Selects the second layout by comparing addresses.
    for (Item& it : gLayouts) it.selected = &it == &gLayouts[1];
    Evas_Object* g = land ? grid(sc.base, LyTheme::Style::kLayout, &gLayouts, 166, 160, false)
                          : grid(sc.base, LyTheme::Style::kLayout, &gLayouts, 172, 166, true);
    elm_object_part_content_set(sc.base, LyTheme::Base::kGengridOptions, g);
    if (land) emit(sc.base, LyTheme::Base::kGengridLandscape);
    emit(sc.base, land ? LyTheme::Base::kGengridShow : LyTheme::Base::kGengridShowEffect);
    finish(sc, out + "/" + tag + "-layouts.png");
  }
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, false, 1, !land);
    if (!land) emit(sc.base, LyTheme::Base::kToolbarBottom);
    for (Item& it : gRatios) it.selected = &it == &gRatios[0];
    Evas_Object* g = land ? grid(sc.base, LyTheme::Style::kLayout3eaLand, &gRatios, 166, 160, false)
                          : grid(sc.base, LyTheme::Style::kLayout3ea, &gRatios, 172, 166, true);
    elm_object_part_content_set(sc.base, LyTheme::Base::kGengridOptions, g);
    if (land) emit(sc.base, LyTheme::Base::kGengridLandscapeNoScroll);
    emit(sc.base, land ? LyTheme::Base::kGengridShow : LyTheme::Base::kGengridShowEffect);
    finish(sc, out + "/" + tag + "-ratios.png");
  }
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, false, 2, !land);
    if (!land) emit(sc.base, LyTheme::Base::kToolbarBottom);
    elm_object_part_content_set(sc.base, LyTheme::Base::kBorderOptions, borderPanel(sc.base));
    emit(sc.base, land ? LyTheme::Base::kBorderShow : LyTheme::Base::kBorderShowEffect);
    finish(sc, out + "/" + tag + "-border.png");
  }
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, false, 2, !land);
    if (!land) emit(sc.base, LyTheme::Base::kToolbarBottom);
    Evas_Object* cs = elm_colorselector_add(sc.base);
    elm_object_style_set(cs, LyTheme::Style::kColorPlane);
    evas_object_size_hint_max_set(cs, -1, 250);
    evas_object_show(cs);
    const Eina_List* items = elm_colorselector_palette_items_get(cs);
    // Only the last palette item, if there is one, is shown as the custom colour and marked
    // selected.
    if (Elm_Object_Item* last = static_cast<Elm_Object_Item*>(eina_list_data_get(eina_list_last(items)))) {
      elm_object_item_signal_emit(last, LyTheme::Palette::kCustomShow, LyTheme::kSourceElm);
      elm_object_item_signal_emit(last, LyTheme::Palette::kSelected, LyTheme::kSourceElm);
    }
    std::printf("palette items: %u\n", eina_list_count(items));
    elm_object_part_content_set(sc.base, LyTheme::Base::kColorPicker, cs);
    emit(sc.base, LyTheme::Base::kColorPickerShow);
    finish(sc, out + "/" + tag + "-colour.png");
  }
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, true, 2, false);
    gCellbar[1].disabled = false;
    finish(sc, out + "/" + tag + "-cell.png");
  }
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, false, -1, false);
    Evas_Object* edit = layoutOf(sc.base, LyTheme::File::kEdit, LyTheme::Group::kEdit);
    elm_object_part_content_set(edit, LyTheme::Edit::kLeftBtn,
                                titleButton(edit, LyTheme::Style::kTitleLeftButton, LyTheme::Title::kLeftBtn,
                                            "IDS_TPLATFORM_ACBUTTON_CANCEL_ABB", false));
    elm_object_part_content_set(
        edit, LyTheme::Edit::kRightBtn,
        titleButton(edit, LyTheme::Style::kTitleRightButton, LyTheme::Title::kRightBtn,
                    "IDS_GALLERY_ACBUTTON_APPLY_ABB", false));
    Evas_Object* hover = layoutOf(edit, LyTheme::File::kHover, LyTheme::Group::kHover);
    elm_object_part_content_set(hover, LyTheme::Hover::kContent, standInCollage(hover, 400, 500));
    elm_object_part_content_set(edit, LyTheme::Edit::kGrid, hover);
    for (Item& it : gEffects) it.selected = &it == &gEffects[2];
    // The effect strip is horizontal in portrait and vertical in landscape. Its items have no icon
    // files, so each one shows a painted collage; the third effect is selected.
    Evas_Object* strip = grid(edit, LyTheme::Style::kEffect, &gEffects, 164, 164, !land);
    elm_object_part_content_set(edit, LyTheme::Edit::kGengridOptions, strip);
    Evas_Object* s = elm_slider_add(edit);
    elm_object_style_set(s, LyTheme::Style::kSliderExtend);
    elm_slider_horizontal_set(s, !land);
    elm_slider_min_max_set(s, 0, 100);
    elm_slider_value_set(s, 70);
    elm_slider_indicator_show_set(s, EINA_TRUE);
    elm_slider_indicator_format_set(s, "%1.0f");
    evas_object_show(s);
    elm_object_part_content_set(edit, LyTheme::Edit::kSlider, s);
    emit(edit, land ? LyTheme::Edit::kOrient90 : LyTheme::Edit::kOrient0);
    emit(edit, LyTheme::Edit::kTitleShow);
    emit(edit, LyTheme::Edit::kGengridShow);
    emit(edit, LyTheme::Edit::kSliderShow);
    elm_object_part_content_set(sc.base, LyTheme::Base::kEditView, edit);
    // The short settle lets the editor apply its show signals before the slider's indicator popup
    // is switched on for the capture.
    settle(0.3);
    elm_object_signal_emit(s, "elm,popup,show", "elm");
    elm_object_signal_emit(s, "elm,state,indicator,show", "elm");
    finish(sc, out + "/" + tag + "-edit.png");
  }
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, false, -1, false);
    Evas_Object* popup = elm_popup_add(sc.win);
    elm_popup_align_set(popup, ELM_NOTIFY_ALIGN_FILL, 1.0);
    elm_object_domain_translatable_part_text_set(popup, "title,text", "pictavo",
                                                 "IDS_KARVO_HEADER_DISCARD_CHANGES");
    elm_object_domain_translatable_text_set(popup, "pictavo", "IDS_KARVO_POP_ALL_CHANGES_WILL_BE_DISCARDED");
    const char* buttons[] = {"IDS_KARVO_BUTTON_CANCEL", "IDS_KARVO_BUTTON_DISCARD"};
    for (int i = 0; i < 2; ++i) {
      Evas_Object* b = elm_button_add(popup);
      elm_object_style_set(b, "popup");
      elm_object_domain_translatable_text_set(b, "pictavo", buttons[i]);
      elm_object_part_content_set(popup, i ? "button2" : "button1", b);
    }
    evas_object_show(popup);
    finish(sc, out + "/" + tag + "-popup.png");
  }
  {
    Scene sc = mainView(w, h);
    setToolbar(sc, false, -1, false);
    Evas_Object* ctx = elm_ctxpopup_add(sc.win);
    // elm_object_style_set returns false when the theme lacks "more/default", and the menu then
    // falls back to the default style.
    if (!elm_object_style_set(ctx, "more/default")) elm_object_style_set(ctx, "default");
    elm_ctxpopup_item_append(ctx, tr("IDS_GALLERY_MBODY_ADD_IMAGES"), nullptr, nullptr, nullptr);
    elm_ctxpopup_item_append(ctx, tr("IDS_IMGE_OPT_SHARE"), nullptr, nullptr, nullptr);
    elm_ctxpopup_direction_priority_set(ctx, ELM_CTXPOPUP_DIRECTION_DOWN, ELM_CTXPOPUP_DIRECTION_UP,
                                        ELM_CTXPOPUP_DIRECTION_UNKNOWN, ELM_CTXPOPUP_DIRECTION_UNKNOWN);
    // Places the menu near the top right corner. With scale 1.0 and base 2.6 this is 27 px in from
    // the right and 46 px down, so x = 513 on a 540 px wide window.
    evas_object_move(ctx, w - scaled(72), scaled(120));
    evas_object_show(ctx);
    finish(sc, out + "/" + tag + "-menu.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Accepts OUT_DIR alone, OUT_DIR with WIDTH and HEIGHT, or all three with SCALE. Any other
  // argument count prints the usage and exits with 2; numbers are read with atoi and atof without
  // checks.
  if (argc != 2 && argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s OUT_DIR [WIDTH HEIGHT [SCALE]]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const int w = argc >= 4 ? atoi(argv[2]) : 540;
  const int h = argc >= 4 ? atoi(argv[3]) : 960;
  const double scale = argc == 5 ? atof(argv[4]) : 1.0;
  // The buffer engine is set before elm_init so the windows render off-screen, and savePng can
  // read their pixels.
  setenv("ELM_ENGINE", "buffer", 1);
  // The locale comes from the environment, so $LANGUAGE and the locale variables choose the
  // translations bound just below.
  setlocale(LC_ALL, "");
  char* dir = app_get_resource_path();
  if (!dir) {
    std::fprintf(stderr, "no resource directory\n");
    return 1;
  }
  gRes = dir;
  free(dir);
  bindtextdomain("pictavo", res("locale").c_str());
  bind_textdomain_codeset("pictavo", "UTF-8");
  elm_init(argc, argv);
  elm_config_scale_set(scale);
  // Design sizes are divided by this base scale in scaled(), so they shrink to 1 / 2.6 at scale
  // 1.0.
  elm_app_base_scale_set(2.6);
  // The app theme is added as an extension and the overlay on top of it, so the overlay's groups
  // take precedence over the default theme.
  elm_theme_extension_add(nullptr, res(LyTheme::File::kTheme).c_str());
  elm_theme_overlay_add(nullptr, res("edje/LyThemeOverlay.edj").c_str());
  uxt_theme_set_changeable_ui_enabled(true);
  // The changeable colour and font tables are applied only when they load.
  if (Uxt_Theme_Color_Table* t = uxt_theme_add_color_table(res("code/changeableColorInfo.xml").c_str()))
    uxt_theme_set_color_table(t);
  if (Uxt_Theme_Font_Table* t = uxt_theme_add_font_table(res("code/changeableFontInfo.xml").c_str()))
    uxt_theme_set_font_table(t);

  gToolbar = {{"IDS_KARVO_BUTTON_LAYOUT_M_PHOTO_ABB", "images/layout_1depth/pictavo_ic_03_1.png"},
              {"IDS_IMGE_BUTTON2_RATIO", "images/ratio_1depth/pictavo_ic_ratio_3_4.png"},
              {"IDS_KARVO_BUTTON_BORDER_M_PHOTO_ABB", "images/pictavo_ic_border.png"}};
  gCellbar = {{"IDS_IMGE_BODY_ROTATE", "images/pictavo_ic_rotate.png"},
              {"IDS_KARVO_BUTTON_REPLACE_ABB", "images/pictavo_ic_replace.png"},
              {"IDS_IMGE_TAB4_EFFECT", "images/pictavo_ic_effect.png"},
              {"IDS_GALLERY_OPT_REMOVE", "images/pictavo_ic_remove.png"}};
  // The Remove entry of the cell toolbar is shown disabled.
  gCellbar[3].disabled = true;
  for (int i = 1; i <= 6; ++i)
    gLayouts.push_back({"", "images/layout_2depth/pictavo_ic_2depth_03_" + std::to_string(i) + ".png"});
  // These labels are plain text rather than message ids; tr returns them as they are.
  gRatios = {{"Square", "images/ratio_2depth/pictavo_ic_2depth_ratio_1_1.png"},
             {"3:4", "images/ratio_2depth/pictavo_ic_2depth_ratio_3_4.png"},
             {"9:16", "images/ratio_2depth/pictavo_ic_2depth_ratio_9_16.png"}};
  for (const char* id : {"IDS_IMGE_BUTTON_PASTEL_M_EFFECT_ABB", "IDS_IMGE_BUTTON_DEEP_M_EFFECT_ABB",
                         "IDS_IV_OPT_RETRO_M_EFFECT", "IDS_IMGE_BUTTON_FILM_M_EFFECT_ABB",
                         "IDS_IMGE_BUTTON_CALM_M_EFFECT_ABB", "IDS_IMGE_BUTTON_DAWN_M_EFFECT_ABB"})
    gEffects.push_back({id, ""});

  // Portrait uses the given size, and landscape swaps it, so the defaults give 540 x 960 and 960 x
  // 540.
  scenes(out, w, h, "portrait");
  scenes(out, h, w, "landscape");
  elm_shutdown();
  return 0;
}
