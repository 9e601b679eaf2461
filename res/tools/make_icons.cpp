// Draws the application's icons and the theme's small pictures at build
// time, so the images stay in step with the design and no binary files live
// in the repository.
//
//   pictavo_make_icons OUTPUT_DIR
//
// writes, into OUTPUT_DIR (the resource directory's images/):
//   pictavo_crop_rectangle.png, pictavo_crop_rectangle_press.png
//                                      handler dot of the focus frame
//   collage_add_picture.png            the "add a picture" mark of an empty cell
//   pictavo_ic_{border,rotate,replace,effect,remove}.png
//                                      toolbar icons
//   pictavo_color_picker.png           the background colour swatch (the code tints it)
//   ratio_1depth/pictavo_ic_ratio_{1_1,3_4,9_16}.png          toolbar ratio icons
//   ratio_2depth/pictavo_ic_2depth_ratio_{1_1,3_4,9_16}.png   ratio option icons
//   theme/pictavo_*.png                pictures compiled into the edje theme
//                                      (back and more glyphs, tiles, rings,
//                                      knob, scrims)
//
//   pictavo_make_icons --app-icon NAME OUTPUT_DIR
//
// draws the program's icon for the desktop into OUTPUT_DIR/<S>x<S>/apps/NAME.png
// for each hicolor size S (the layout of share/icons/hicolor).
//
// Icons are white on transparent: the theme tints them through a clipper
// (normal grey, accent when selected), and tinting multiplies, so white takes
// the tint exactly. They are drawn at 96 pixels, the size they take on a
// device of the base scale 2.6 (72 design pixels plus headroom), with strokes
// heavy enough to stay crisp when scaled down to scale 1.0 (about 28 px).

#include <cairo.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kIcon = 96;        // toolbar and action icons
constexpr double kStroke = 6.5;  // line weight of the icons at 96 px

bool writePng(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_flush(surface);
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "pictavo_make_icons: cannot write %s: %s\n", path.c_str(),
                 cairo_status_to_string(status));
    return false;
  }
  return true;
}

// Runs `draw` on a cleared w x h ARGB surface and writes it to `path`.
bool paint(const std::string& path, int w, int h, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  draw(cr);
  cairo_destroy(cr);
  bool ok = writePng(surface, path);
  cairo_surface_destroy(surface);
  return ok;
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::fmin(r, std::fmin(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void white(cairo_t* cr, double alpha = 1.0) {
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
}

// --- The focus frame's handler dots and the empty cell's mark ---

// The dot is drawn in an 80 x 80 image: the focus box shows its icons at
// 80 design pixels, so the picture is never scaled up on a device of the
// base scale. Drawn white with a dark rim so it stays visible on white photos.
bool drawHandler(const std::string& path, bool pressed) {
  const int size = 80;
  return paint(path, size, size, [&](cairo_t* cr) {
    const double c = size * 0.5;
    if (pressed) {
      // A soft halo shows the finger has caught the handler.
      cairo_arc(cr, c, c, size * 0.46, 0, 2 * kPi);
      white(cr, 0.35);
      cairo_fill(cr);
    }
    const double radius = pressed ? size * 0.30 : size * 0.22;
    cairo_arc(cr, c, c, radius + 3, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_arc(cr, c, c, radius, 0, 2 * kPi);
    white(cr);
    cairo_fill(cr);
    if (!pressed) {
      // A hollow centre tells the normal dot from the pressed one at a glance.
      cairo_arc(cr, c, c, radius * 0.45, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
      cairo_fill(cr);
    }
  });
}

// A picture frame with a plus badge, light grey: it sits on the dark
// placeholder cell.
bool drawAddPicture(const std::string& path) {
  return paint(path, 96, 96, [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 1.0);
    cairo_set_line_width(cr, 5);
    roundRect(cr, 10, 18, 64, 52, 6);
    cairo_stroke(cr);
    cairo_move_to(cr, 16, 62);
    cairo_line_to(cr, 34, 40);
    cairo_line_to(cr, 46, 54);
    cairo_line_to(cr, 54, 46);
    cairo_line_to(cr, 68, 62);
    cairo_stroke(cr);
    cairo_arc(cr, 56, 32, 5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, 72, 72, 17, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_move_to(cr, 72, 63);
    cairo_line_to(cr, 72, 81);
    cairo_move_to(cr, 63, 72);
    cairo_line_to(cr, 81, 72);
    cairo_stroke(cr);
  });
}

// --- Toolbar and action icons (white, 96 x 96) ---

// Border: the collage outline with a thick frame and a rounded inner photo.
void border(cairo_t* cr) {
  cairo_set_line_width(cr, kStroke);
  roundRect(cr, 14, 14, 68, 68, 10);
  cairo_stroke(cr);
  roundRect(cr, 28, 28, 40, 40, 9);
  white(cr, 0.55);
  cairo_fill(cr);
}

// Rotate: a photo card with a quarter-turn arrow above it.
void rotate(cairo_t* cr) {
  cairo_set_line_width(cr, kStroke);
  roundRect(cr, 16, 44, 44, 36, 6);
  cairo_stroke(cr);
  // Arc from the top of the card round to the right, ending in an arrowhead.
  cairo_arc(cr, 44, 50, 32, -kPi * 0.78, -kPi * 0.08);
  cairo_stroke(cr);
  const double ex = 44 + 32 * std::cos(-kPi * 0.08);
  const double ey = 50 + 32 * std::sin(-kPi * 0.08);
  cairo_move_to(cr, ex - 12, ey - 6);
  cairo_line_to(cr, ex, ey + 1);
  cairo_line_to(cr, ex + 6, ey - 12);
  cairo_stroke(cr);
}

// Replace: a photo with a pair of swap arrows over its corner.
void replace(cairo_t* cr) {
  cairo_set_line_width(cr, kStroke);
  roundRect(cr, 12, 18, 54, 46, 7);
  cairo_stroke(cr);
  cairo_move_to(cr, 18, 58);
  cairo_line_to(cr, 32, 42);
  cairo_line_to(cr, 42, 52);
  cairo_line_to(cr, 48, 46);
  cairo_line_to(cr, 60, 58);
  cairo_stroke(cr);
  // Badge: cleared disc with two opposed arrows.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, 68, 68, 24, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_set_line_width(cr, 5.5);
  cairo_move_to(cr, 56, 62);
  cairo_line_to(cr, 80, 62);
  cairo_line_to(cr, 73, 55);
  cairo_move_to(cr, 80, 75);
  cairo_line_to(cr, 56, 75);
  cairo_line_to(cr, 63, 82);
  cairo_stroke(cr);
}

// Effect: a magic wand with two sparkles.
void effect(cairo_t* cr) {
  cairo_set_line_width(cr, kStroke + 1);
  cairo_move_to(cr, 18, 80);
  cairo_line_to(cr, 58, 40);
  cairo_stroke(cr);
  auto sparkle = [cr](double x, double y, double r) {
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + r * 0.15, y - r * 0.15, x + r * 0.15, y - r * 0.15, x + r, y);
    cairo_curve_to(cr, x + r * 0.15, y + r * 0.15, x + r * 0.15, y + r * 0.15, x, y + r);
    cairo_curve_to(cr, x - r * 0.15, y + r * 0.15, x - r * 0.15, y + r * 0.15, x - r, y);
    cairo_curve_to(cr, x - r * 0.15, y - r * 0.15, x - r * 0.15, y - r * 0.15, x, y - r);
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  sparkle(66, 28, 17);
  sparkle(30, 26, 10);
  sparkle(76, 62, 9);
}

// Remove: a bin with a lid and two grooves.
void bin(cairo_t* cr) {
  cairo_set_line_width(cr, kStroke);
  cairo_move_to(cr, 16, 26);
  cairo_line_to(cr, 80, 26);
  cairo_stroke(cr);
  cairo_move_to(cr, 38, 26);
  cairo_line_to(cr, 40, 16);
  cairo_line_to(cr, 56, 16);
  cairo_line_to(cr, 58, 26);
  cairo_stroke(cr);
  cairo_move_to(cr, 24, 26);
  cairo_line_to(cr, 28, 80);
  cairo_line_to(cr, 68, 80);
  cairo_line_to(cr, 72, 26);
  cairo_stroke(cr);
  cairo_set_line_width(cr, kStroke - 1.5);
  cairo_move_to(cr, 41, 38);
  cairo_line_to(cr, 42, 68);
  cairo_move_to(cr, 55, 38);
  cairo_line_to(cr, 54, 68);
  cairo_stroke(cr);
}

// The colour swatch: a full white disc; the code tints it with the colour.
void swatch(cairo_t* cr) {
  cairo_arc(cr, 48, 48, 46, 0, 2 * kPi);
  cairo_fill(cr);
}

// A rectangle of the ratio w:h, centred and at most `box` pixels long.
void ratioShape(cairo_t* cr, int size, double box, int w, int h, bool filled) {
  const double scale = box / std::fmax(w, h);
  const double rw = w * scale;
  const double rh = h * scale;
  const double x = (size - rw) / 2;
  const double y = (size - rh) / 2;
  cairo_set_line_width(cr, kStroke * size / kIcon);
  roundRect(cr, x, y, rw, rh, 8.0 * size / kIcon);
  if (filled) {
    white(cr, 0.28);
    cairo_fill_preserve(cr);
    white(cr);
  }
  cairo_stroke(cr);
}

// --- Pictures compiled into the theme ---

// Back: an arrow pointing left.
void back(cairo_t* cr) {
  cairo_set_line_width(cr, 7);
  cairo_move_to(cr, 76, 48);
  cairo_line_to(cr, 22, 48);
  cairo_move_to(cr, 44, 24);
  cairo_line_to(cr, 20, 48);
  cairo_line_to(cr, 44, 72);
  cairo_stroke(cr);
}

// More: three dots stacked.
void more(cairo_t* cr) {
  for (double y : {24.0, 48.0, 72.0}) {
    cairo_arc(cr, 48, y, 7.5, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

// A white rounded tile, 9-patch (borders of 20 px).
void tile(cairo_t* cr) {
  roundRect(cr, 0, 0, 64, 64, 18);
  cairo_fill(cr);
}

// The outline of the tile, 5 px wide, 9-patch (borders of 20 px).
void tileRing(cairo_t* cr) {
  cairo_set_line_width(cr, 5);
  roundRect(cr, 2.5, 2.5, 59, 59, 16);
  cairo_stroke(cr);
}

void disc(cairo_t* cr) {
  cairo_arc(cr, 32, 32, 32, 0, 2 * kPi);
  cairo_fill(cr);
}

void ring(cairo_t* cr) {
  cairo_set_line_width(cr, 5);
  cairo_arc(cr, 32, 32, 29.5, 0, 2 * kPi);
  cairo_stroke(cr);
}

// The slider knob: white disc over a soft shadow.
void knob(cairo_t* cr) {
  cairo_pattern_t* shadow = cairo_pattern_create_radial(40, 42, 20, 40, 42, 38);
  cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.45);
  cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
  cairo_set_source(cr, shadow);
  cairo_arc(cr, 40, 42, 38, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);
  white(cr);
  cairo_arc(cr, 40, 40, 24, 0, 2 * kPi);
  cairo_fill(cr);
}

// Vertical fade from clear (top) to black (bottom): the scrim under labels
// on photos.
void scrim(cairo_t* cr, int h, double alpha) {
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, alpha);
  cairo_set_source(cr, fade);
  cairo_paint(cr);
  cairo_pattern_destroy(fade);
}

bool makeDir(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// --- The program's icon: a collage of three photos on the chrome's dark
// ground, the tall one in the accent. Drawn at each size rather than scaled,
// so the gaps between the tiles stay at least a pixel wide at 16 px.
void appIcon(cairo_t* cr, int size) {
  const double s = size;
  const double inset = s * 0.06;
  roundRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, s * 0.2);
  cairo_set_source_rgb(cr, 0x16 / 255.0, 0x16 / 255.0, 0x19 / 255.0);  // pictavo/chrome
  cairo_fill(cr);
  const double pad = s * 0.17;
  const double gap = std::fmax(1.0, std::round(s * 0.045));
  const double inner = s - 2 * pad;
  const double left = std::round((inner - gap) * 0.55);
  const double right = inner - gap - left;
  const double top = std::round((inner - gap) * 0.5);
  const double radius = s * 0.05;
  struct Tile {
    double x, y, w, h;
    double r, g, b;
  };
  const Tile tiles[] = {
      {pad, pad, left, inner, 0x3D / 255.0, 0xB9 / 255.0, 0xCC / 255.0},  // the accent
      {pad + left + gap, pad, right, top, 0xF5 / 255.0, 0xA6 / 255.0, 0x23 / 255.0},
      {pad + left + gap, pad + top + gap, right, inner - top - gap, 0xEC / 255.0, 0xEC / 255.0, 0xEE / 255.0},
  };
  for (const Tile& t : tiles) {
    roundRect(cr, t.x, t.y, t.w, t.h, radius);
    cairo_set_source_rgb(cr, t.r, t.g, t.b);
    cairo_fill(cr);
  }
  // A sun and a hill on the tall photo say "photo" at the larger sizes.
  if (size >= 48) {
    cairo_save(cr);
    roundRect(cr, pad, pad, left, inner, radius);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_arc(cr, pad + left * 0.62, pad + inner * 0.28, s * 0.06, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0x0E / 255.0, 0x4E / 255.0, 0x58 / 255.0, 0.85);
    cairo_move_to(cr, pad, pad + inner * 0.78);
    cairo_curve_to(cr, pad + left * 0.3, pad + inner * 0.58, pad + left * 0.6, pad + inner * 0.62, pad + left,
                   pad + inner * 0.72);
    cairo_line_to(cr, pad + left, pad + inner);
    cairo_line_to(cr, pad, pad + inner);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

int drawAppIcons(const std::string& name, const std::string& dir) {
  bool ok = true;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size);
    ok = makeDir(dir) && makeDir(folder) && makeDir(folder + "/apps") &&
         paint(folder + "/apps/" + name + ".png", size, size, [size](cairo_t* cr) { appIcon(cr, size); }) &&
         ok;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--app-icon") return drawAppIcons(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR | --app-icon NAME OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = makeDir(dir + "ratio_1depth") && makeDir(dir + "ratio_2depth") && makeDir(dir + "theme");
  ok = drawHandler(dir + "pictavo_crop_rectangle.png", false) && ok;
  ok = drawHandler(dir + "pictavo_crop_rectangle_press.png", true) && ok;
  ok = drawAddPicture(dir + "collage_add_picture.png") && ok;

  ok = paint(dir + "pictavo_ic_border.png", kIcon, kIcon, border) && ok;
  ok = paint(dir + "pictavo_ic_rotate.png", kIcon, kIcon, rotate) && ok;
  ok = paint(dir + "pictavo_ic_replace.png", kIcon, kIcon, replace) && ok;
  ok = paint(dir + "pictavo_ic_effect.png", kIcon, kIcon, effect) && ok;
  ok = paint(dir + "pictavo_ic_remove.png", kIcon, kIcon, bin) && ok;
  ok = paint(dir + "pictavo_color_picker.png", kIcon, kIcon, swatch) && ok;

  struct Ratio {
    const char* name;
    int w, h;
  };
  for (const Ratio& r : {Ratio{"1_1", 1, 1}, Ratio{"3_4", 3, 4}, Ratio{"9_16", 9, 16}}) {
    ok = paint(dir + "ratio_1depth/pictavo_ic_ratio_" + r.name + ".png", kIcon, kIcon,
               [&](cairo_t* cr) { ratioShape(cr, kIcon, 64, r.w, r.h, false); }) &&
         ok;
    ok = paint(dir + "ratio_2depth/pictavo_ic_2depth_ratio_" + r.name + ".png", 120, 120,
               [&](cairo_t* cr) { ratioShape(cr, 120, 84, r.w, r.h, true); }) &&
         ok;
  }

  const std::string theme = dir + "theme/";
  ok = paint(theme + "pictavo_back.png", kIcon, kIcon, back) && ok;
  ok = paint(theme + "pictavo_more.png", kIcon, kIcon, more) && ok;
  ok = paint(theme + "pictavo_tile.png", 64, 64, tile) && ok;
  ok = paint(theme + "pictavo_tile_ring.png", 64, 64, tileRing) && ok;
  ok = paint(theme + "pictavo_disc.png", 64, 64, disc) && ok;
  ok = paint(theme + "pictavo_ring.png", 64, 64, ring) && ok;
  ok = paint(theme + "pictavo_knob.png", 80, 84, knob) && ok;
  ok = paint(theme + "pictavo_scrim.png", 4, 96, [](cairo_t* cr) { scrim(cr, 96, 0.78); }) && ok;
  return ok ? 0 : 1;
}
