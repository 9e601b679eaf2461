// Draws the thumbnail of every collage layout from the shipped style files,
// so the pictures always show the arrangements the catalogue loads.
//
//   pictavo_make_layout_thumbnails RESOURCE_DIR IMAGES_DIR
//
// reads RESOURCE_DIR/styles/grid/styleimage<N>.json and writes, for every
// layout (N photos, layout number i from 1):
//   IMAGES_DIR/layout_1depth/pictavo_ic_0N_i.png        the toolbar's layout icon
//   IMAGES_DIR/layout_2depth/pictavo_ic_2depth_0N_i.png (and "_press")
//                                                        the option grid's icons,
//                                                        named as the catalogue gives them
// Like every icon they are white on transparent and the theme tints them:
// normal icons are outlined cells over a faint fill, pressed ones solid cells.

#include <cairo.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/core/dlog.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One icon set: picture size, margin around the collage, gap between cells,
// line weight, corner radius of the cells (pixels).
struct Look {
  int size;
  double inset, gap, stroke, radius;
};
constexpr Look kToolbar{96, 14, 7, 5, 3.5};   // 72 design px in the toolbar
constexpr Look kOption{120, 14, 8, 5, 4.5};   // 96 design px in the option grid

void cellPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::fmin(r, std::fmin(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

bool drawThumbnail(const float (*cells)[4], int count, const Look& look, bool pressed,
                   const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, look.size, look.size);
  cairo_t* cr = cairo_create(surface);
  const double area = look.size - 2 * look.inset;
  const double half = look.stroke / 2;
  for (int k = 0; k < count; ++k) {
    // Cells meet at the gap; the outer edge stays on the collage outline.
    const double l = look.inset + cells[k][0] * area + (cells[k][0] > 0.001f ? look.gap / 2 : 0) + half;
    const double t = look.inset + cells[k][1] * area + (cells[k][1] > 0.001f ? look.gap / 2 : 0) + half;
    const double r = look.inset + cells[k][2] * area - (cells[k][2] < 0.999f ? look.gap / 2 : 0) - half;
    const double b = look.inset + cells[k][3] * area - (cells[k][3] < 0.999f ? look.gap / 2 : 0) - half;
    cellPath(cr, l, t, r - l, b - t, look.radius);
    cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 1.0 : 0.22);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, look.stroke);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "pictavo_make_layout_thumbnails: cannot write %s: %s\n", path.c_str(),
                 cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RESOURCE_DIR IMAGES_DIR\n", argv[0]);
    return 2;
  }
  dlog_set_min_priority(DLOG_ERROR);
  std::string resourceDir = argv[1];
  if (resourceDir.empty() || resourceDir.back() != '/') resourceDir += '/';
  const std::string toolbarDir = std::string(argv[2]) + "/layout_1depth/";
  const std::string optionDir = std::string(argv[2]) + "/layout_2depth/";
  for (const std::string& dir : {toolbarDir, optionDir}) {
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "pictavo_make_layout_thumbnails: cannot create %s\n", dir.c_str());
      return 1;
    }
  }
  CLyMultiGridStyleManager& catalogue = CLyMultiGridStyleManager::getInstance();
  if (!catalogue.initialize(resourceDir)) {
    std::fprintf(stderr, "pictavo_make_layout_thumbnails: cannot load the style files of %s\n", argv[1]);
    return 1;
  }
  int written = 0;
  for (int count = CLyMultiGridStyleManager::kMinImageCount;
       count <= CLyMultiGridStyleManager::kMaxImageCount; ++count) {
    if (catalogue.getLayoutCount(count) != CLyMultiGridStyleManager::getThumbnailCount(count)) {
      std::fprintf(stderr, "pictavo_make_layout_thumbnails: %d layouts for %d photos, %d thumbnails\n",
                   catalogue.getLayoutCount(count), count,
                   CLyMultiGridStyleManager::getThumbnailCount(count));
      return 1;
    }
    for (int index = 0; index < catalogue.getLayoutCount(count); ++index) {
      float cells[6][4] = {};
      catalogue.getDrawRects(count, 0, index, cells);
      for (bool pressed : {false, true}) {
        const std::string name = catalogue.getLayoutThumbnailPath(count, index, pressed);
        if (!drawThumbnail(cells, count, kOption, pressed, optionDir + name)) return 1;
        ++written;
      }
      char name[32];
      std::snprintf(name, sizeof name, "pictavo_ic_0%d_%d.png", count, index + 1);
      if (!drawThumbnail(cells, count, kToolbar, false, toolbarDir + name)) return 1;
      ++written;
    }
  }
  catalogue.clear();
  std::printf("pictavo_make_layout_thumbnails: %d icons\n", written);
  return 0;
}
