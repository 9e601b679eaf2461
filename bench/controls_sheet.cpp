// A sheet of the option panels as the app draws them: each panel opened the
// way the main view opens it (bench/panels_stage.h) on the buffer engine
// with the real theme, icons and translations, in portrait (1080 x 1920)
// and landscape (1920 x 1080), cut out of the rendered frame and laid out
// at half size with captions.
//
//   bench_controls_sheet [out.png]   (default docs/images/controls-sheet.png)
//
// Run it from the source root after building pictavo_resources (or set
// PICTAVO_RES_DIR=<build>/res).

#include <Ecore_Evas.h>
#include <Elementary.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/panels_stage.h"
#include "platform/core/app_common.h"

namespace {

constexpr double kScale = 0.5;
constexpr int kGap = 24, kCaption = 34, kSheetWidth = 1540;
// The screen around the panels: the main view's dark chrome.
constexpr int kChrome[3] = {18, 18, 20};

struct Tile {
  std::string caption;
  cairo_surface_t* image;
};

const char* caption(panels::Panel panel) {
  switch (panel) {
    case panels::Panel::TOOLBAR:
      return "Toolbar";
    case panels::Panel::LAYOUTS:
      return "Layouts (4 photos)";
    case panels::Panel::RATIOS:
      return "Ratios";
    case panels::Panel::BORDER:
      return "Border";
    case panels::Panel::COLOUR:
      return "Background colour";
  }
  return "";
}

// The open panel's pixels, copied out of the canvas.
cairo_surface_t* capture(panels::Stage& stage) {
  int cw = 0, ch = 0, x, y, w, h;
  ecore_evas_geometry_get(stage.ecoreEvas(), nullptr, nullptr, &cw, &ch);
  const auto* pixels = static_cast<const uint32_t*>(ecore_evas_buffer_pixels_get(stage.ecoreEvas()));
  stage.frameGeometry(&x, &y, &w, &h);
  x = std::max(0, x), y = std::max(0, y);
  w = std::min(w, cw - x), h = std::min(h, ch - y);
  if (!pixels || w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  auto* out = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  cairo_surface_flush(surface);
  for (int row = 0; row < h; ++row)
    std::copy_n(pixels + (size_t)(y + row) * cw + x, w,
                reinterpret_cast<uint32_t*>(out + (size_t)row * stride));
  cairo_surface_mark_dirty(surface);
  return surface;
}

std::vector<Tile> shoot(panels::Stage& stage, bool landscape) {
  std::vector<Tile> tiles;
  stage.setLandscape(landscape);
  for (panels::Panel panel : panels::kPanels) {
    stage.open(panel);
    stage.renderFirstFrame();
    // Let queued signals and image loads finish, then draw once more.
    for (int i = 0; i < 5; ++i) ecore_main_loop_iterate();
    stage.render();
    if (cairo_surface_t* image = capture(stage)) tiles.push_back({caption(panel), image});
    stage.close();
  }
  return tiles;
}

void text(cairo_t* cr, double x, double y, double size, double grey, const std::string& s) {
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

// Lays the tiles out in rows from `top`; returns the bottom edge. With
// cr null it only measures.
int flow(cairo_t* cr, const std::string& title, const std::vector<Tile>& tiles, int top) {
  if (cr) text(cr, kGap, top + 30, 26, 0.95, title);
  int x = kGap, y = top + 48, rowHeight = 0;
  for (const Tile& tile : tiles) {
    const int w = static_cast<int>(cairo_image_surface_get_width(tile.image) * kScale);
    const int h = static_cast<int>(cairo_image_surface_get_height(tile.image) * kScale);
    if (x > kGap && x + w > kSheetWidth - kGap) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    if (cr) {
      text(cr, x, y + 22, 18, 0.7, tile.caption);
      cairo_save(cr);
      cairo_translate(cr, x, y + kCaption);
      cairo_scale(cr, kScale, kScale);
      cairo_set_source_surface(cr, tile.image, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    rowHeight = std::max(rowHeight, h + kCaption);
    x += w + kGap;
  }
  return y + rowHeight + kGap;
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "docs/images/controls-sheet.png";
  setenv("ELM_ENGINE", "buffer", 1);
  setenv("ECORE_NO_SYSTEM_MODULES", "1", 0);
  if (!getenv("PICTAVO_RES_DIR")) {
    if (char* res = app_get_resource_path()) {
      printf("resources: %s\n", res);
      free(res);
    }
  }
  elm_init(argc, argv);
  std::vector<Tile> portrait, landscape;
  {
    panels::Stage stage(1080, 1920);
    stage.setBackdrop(kChrome[0], kChrome[1], kChrome[2]);
    portrait = shoot(stage, false);
    landscape = shoot(stage, true);
  }
  elm_shutdown();

  const int middle = flow(nullptr, "", portrait, 0);
  const int height = flow(nullptr, "", landscape, middle);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.07, 0.07, 0.08);
  cairo_paint(cr);
  flow(cr, "Portrait (1080 x 1920 screen, shown at half size)", portrait, 0);
  flow(cr, "Landscape (1920 x 1080 screen, shown at half size)", landscape, middle);
  cairo_destroy(cr);
  for (Tile& tile : portrait) cairo_surface_destroy(tile.image);
  for (Tile& tile : landscape) cairo_surface_destroy(tile.image);
  const cairo_status_t status = cairo_surface_write_to_png(sheet, out);
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "cannot write %s: %s\n", out, cairo_status_to_string(status));
    return 1;
  }
  printf("wrote %s (%dx%d)\n", out, kSheetWidth, height);
  return 0;
}
