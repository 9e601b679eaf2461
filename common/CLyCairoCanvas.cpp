/*
 * Wraps a cairo context drawing into an Evas image object. In software mode cairo writes into the
 * object's own pixels. In GL mode, when the cairo build has the evas-GL device and it starts,
 * cairo draws into an evas GL surface shown as the object's native surface. With no object, it
 * draws into a private ARGB32 surface. Every rectangle a caller passes is shifted by the
 * geometry's x and y into canvas space, and `CLyFloatRectangle` carries position in x1, y1 and
 * size in x2, y2. Shapes build the current path and a fill or stroke consumes it. update marks
 * damage on the object, and the bitmap methods map a source part onto a destination through a
 * pattern matrix.
 */
#include "common/CLyCairoCanvas.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/Bitmap.h"
#include "platform/core/CLyLog.h"
#include "platform/core/CLyRegularFile.h"
#include "platform/core/pixel_box.h"

#if __has_include(<cairo-evas-gl.h>)
#include <Evas_GL.h>
#include <cairo-evas-gl.h>
#define LY_CAIRO_HAS_EVAS_GL 1
#else
#define LY_CAIRO_HAS_EVAS_GL 0
#endif

// Without the evas-GL header the struct is empty, and the GL code below compiles away.
struct _CLyCairoCanvasGl {
#if LY_CAIRO_HAS_EVAS_GL
  cairo_device_t* device = nullptr;
  Evas_GL* evasGl = nullptr;
  Evas_GL_Config* config = nullptr;
  Evas_GL_Surface* surface = nullptr;
  Evas_GL_Context* context = nullptr;
#endif
};

namespace {

// The colour's four fields are read as red, green, blue and alpha, in the order x1, y1, x2, y2.
inline void setColor(cairo_t* cr, const CLyFloatRectangle& c) {
  cairo_set_source_rgba(cr, c.x1, c.y1, c.x2, c.y2);
}

// The part (x, y, w, h) of an ARGB32 image surface averaged over k x k
// boxes (partial boxes at the right and bottom edges average what they
// cover). Null when the part is empty or memory runs out.
cairo_surface_t* boxReduce(cairo_surface_t* surface, int x, int y, int w, int h, int k) {
  // The flush puts pending drawing into memory before its bytes are read. The part is then clipped
  // to the surface, so a negative x or y starts at 0.
  cairo_surface_flush(surface);
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(sw, x + w), y1 = std::min(sh, y + h);
  if (x1 <= x0 || y1 <= y0 || k < 2) return nullptr;
  const int n = x1 - x0;
  // The result is written through the surface's own data pointer, and mark_dirty tells cairo that
  // those pixels changed outside it.
  const int ow = pixel_box::reducedSize(n, k), oh = pixel_box::reducedSize(y1 - y0, k);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ow, oh);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  const int sstride = cairo_image_surface_get_stride(surface);
  pixel_box::average(cairo_image_surface_get_data(surface) + (size_t)y0 * sstride + (size_t)x0 * 4, n,
                     y1 - y0, (size_t)sstride, k, cairo_image_surface_get_data(out),
                     (size_t)cairo_image_surface_get_stride(out));
  cairo_surface_mark_dirty(out);
  return out;
}

// A large canvas (16 MB for a 2000 x 2000 save) is first written by the
// drawing: asking for transparent huge pages over its 2 MiB-aligned interior
// turns thousands of page faults into a few. Only a hint.
void adviseHugePages(void* data, size_t size) {
  // Only the whole 2 MiB pages inside the buffer are advised, and buffers under 8 MiB are skipped.
  // For a 16 MiB buffer starting 1 MiB past a boundary, `begin` rounds up to the next boundary and
  // `end` rounds down, leaving seven whole pages. The madvise result is ignored.
  constexpr uintptr_t kHuge = 2u << 20;
  if (size < 4 * kHuge) return;
  const uintptr_t begin = ((uintptr_t)data + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = ((uintptr_t)data + size) & ~(kHuge - 1);
  if (end > begin) madvise((void*)begin, end - begin, MADV_HUGEPAGE);
}

}  // namespace

CLyCairoCanvas::CLyCairoCanvas(Evas_Object* image, const CLyRectangle& geometry, bool useGl) {
  _init(image, geometry, useGl);
}

CLyCairoCanvas::CLyCairoCanvas(Evas_Object* image, int width, int height, bool useGl) {
  _init(image, CLyRectangle(0, 0, width, height), useGl);
}

// `image` must point to writable storage. On success the caller owns both the canvas and the
// object. On failure both are deleted and `*image` is set to null. The ARGB8888 colour space
// matches cairo's ARGB32 layout.
CLyCairoCanvas* CLyCairoCanvas::createWithImage(Evas* evas, const CLyRectangle& geometry, bool alpha,
                                                bool useGl, Evas_Object** image) {
  *image = evas ? evas_object_image_filled_add(evas) : nullptr;
  CLyCairoCanvas* canvas = nullptr;
  if (*image) {
    evas_object_image_colorspace_set(*image, EVAS_COLORSPACE_ARGB8888);
    evas_object_image_alpha_set(*image, alpha ? EINA_TRUE : EINA_FALSE);
    canvas = new (std::nothrow) CLyCairoCanvas(*image, geometry, useGl);
  }
  if (!canvas || !canvas->isValid()) {
    LYLOG_E("Failed to add canvas");
    delete canvas;
    if (*image) evas_object_del(*image);
    *image = nullptr;
    return nullptr;
  }
  return canvas;
}

// The surface goes first, because in GL mode destroying it still needs the GL objects that
// _releaseGl frees.
CLyCairoCanvas::~CLyCairoCanvas() {
  _destroySurface();
  if (mUseGl) _releaseGl();
}

// GL is tried before the surface is made, because _createSurface chooses its mode by `mUseGl`.
void CLyCairoCanvas::_init(Evas_Object* image, const CLyRectangle& geometry, bool useGl) {
  mImage = image;
  mGeometry = geometry;
  if (!mImage) LYLOG_E("Invalid image object: drawing into an off-screen buffer");
  if (useGl) {
    // The GL mode needs cairo's evas-GL device, which only some cairo builds
    // carry (Debian's has none), and an evas with a GL engine. Without either
    // the canvas falls back to software mode here, and draws the same pixels.
    mUseGl = _initGl();
    if (!mUseGl) LYLOG_W("No evas GL device: the canvas draws in software mode");
  }
  _createSurface();
}

bool CLyCairoCanvas::isValid() const {
  return mSurface && mContext && cairo_status(mContext) == CAIRO_STATUS_SUCCESS &&
         cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS;
}

// ---------------------------------------------------------------- GL

bool CLyCairoCanvas::_initGl() {
#if LY_CAIRO_HAS_EVAS_GL
  // The GL objects are built on the image object's evas, so an off-screen canvas stays in software
  // mode.
  if (!mImage) return false;
  mGl = new (std::nothrow) _CLyCairoCanvasGl();
  if (!mGl) return false;
  mGl->evasGl = evas_gl_new(evas_object_evas_get(mImage));
  if (!mGl->evasGl) {
    _releaseGl();
    return false;
  }
  mGl->config = evas_gl_config_new();
  mGl->config->color_format = EVAS_GL_RGBA_8888;
  mGl->config->stencil_bits = EVAS_GL_STENCIL_BIT_1;
  mGl->config->multisample_bits = EVAS_GL_MULTISAMPLE_MED;
  mGl->context = evas_gl_context_create(mGl->evasGl, nullptr);
  // This is set in the process environment before the device is created, and stays for every later
  // GL device too.
  setenv("CAIRO_GL_COMPOSITOR", "msaa", 1);
  mGl->device = cairo_evas_gl_device_create(mGl->evasGl, mGl->context);
  // A failed context is only detected here. Any failure frees whatever was built, so `mGl` ends up
  // null.
  if (!mGl->context || !mGl->device || cairo_device_status(mGl->device) != CAIRO_STATUS_SUCCESS) {
    _releaseGl();
    return false;
  }
  cairo_gl_device_set_thread_aware(mGl->device, 0);
  return true;
#else
  return false;
#endif
}

// Each member is checked, so a partly built set of GL objects is released in reverse order of
// creation.
void CLyCairoCanvas::_releaseGl() {
#if LY_CAIRO_HAS_EVAS_GL
  if (!mGl) return;
  if (mGl->device) cairo_device_destroy(mGl->device);
  if (mGl->context) evas_gl_context_destroy(mGl->evasGl, mGl->context);
  if (mGl->config) evas_gl_config_free(mGl->config);
  if (mGl->evasGl) evas_gl_free(mGl->evasGl);
#endif
  delete mGl;
  mGl = nullptr;
}

void CLyCairoCanvas::_flushGl() {
  if (mUseGl && mSurface) cairo_surface_flush(mSurface);
}

// ---------------------------------------------------------------- surface

void CLyCairoCanvas::_createSurface() {
  // A size below 1 is raised to 1 and stored back into the geometry, so 0 x 50 becomes 1 x 50 and
  // later uses of `mGeometry` agree with the surface.
  int w = mGeometry.w, h = mGeometry.h;
  if (w < 1 || h < 1) {
    LYLOG_E("Invalid canvas size %d x %d", w, h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    mGeometry.w = w;
    mGeometry.h = h;
  }
  if (!mImage) {
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    mContext = cairo_create(mSurface);
    return;
  }
  // The object is sized before its data is fetched, so the buffer it hands out is w x h.
  evas_object_image_size_set(mImage, w, h);
  evas_object_resize(mImage, w, h);
  evas_object_move(mImage, mGeometry.x, mGeometry.y);

#if LY_CAIRO_HAS_EVAS_GL
  if (mUseGl) {
    mGl->surface = evas_gl_surface_create(mGl->evasGl, mGl->config, w, h);
    Evas_Native_Surface ns;
    evas_gl_native_surface_get(mGl->evasGl, mGl->surface, &ns);
    // Binding the GL surface as the native surface makes evas show what cairo draws into it. The
    // new surface is then cleared.
    evas_object_image_native_surface_set(mImage, &ns);
    mSurface = cairo_gl_surface_create_for_evas_gl(mGl->device, mGl->surface, mGl->config, w, h);
    mContext = cairo_create(mSurface);
    clear();
    return;
  }
#endif

  // Software mode: cairo writes straight into the image object's own pixels.
  auto* data = static_cast<unsigned char*>(evas_object_image_data_get(mImage, EINA_TRUE));
  if (!data) {
    LYLOG_E("Failed to get image data (%d x %d)", w, h);
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    mContext = cairo_create(mSurface);
    return;
  }
  // The stride is never smaller than the one cairo needs for the width.
  int stride = evas_object_image_stride_get(mImage);
  if (stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w))
    stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  adviseHugePages(data, (size_t)stride * h);
  mSurface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride);
  mContext = cairo_create(mSurface);
  evas_object_image_data_set(mImage, data);
}

// The context goes before its surface. In GL mode the native surface is detached from the object
// before the GL surface is destroyed.
void CLyCairoCanvas::_destroySurface() {
  if (mContext) cairo_destroy(mContext);
  if (mSurface) cairo_surface_destroy(mSurface);
  mContext = nullptr;
  mSurface = nullptr;
#if LY_CAIRO_HAS_EVAS_GL
  if (mUseGl && mGl && mGl->surface) {
    evas_object_image_native_surface_set(mImage, nullptr);
    evas_gl_surface_destroy(mGl->evasGl, mGl->surface);
    mGl->surface = nullptr;
  }
#endif
}

// A new surface and a new context are made, so the old context's operator, clip, matrix and path
// are gone. `mFilter` is a member and is kept.
void CLyCairoCanvas::setGeometry(const CLyRectangle& geometry) {
  mGeometry = geometry;
  _destroySurface();
  _createSurface();
}

void CLyCairoCanvas::resize(int w, int h) {
  setGeometry(CLyRectangle(mGeometry.x, mGeometry.y, w, h));
}

// ---------------------------------------------------------------- whole canvas

void CLyCairoCanvas::clear() {
  // The CLEAR operator makes every pixel transparent whatever the source is. save and restore put
  // the caller's operator back afterwards.
  if (!mContext) return;
  cairo_save(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
  cairo_paint(mContext);
  cairo_restore(mContext);
  _flushGl();
}

// The rectangle becomes a clip, so only its pixels are cleared. The GL flush happens while that
// clip is still in place.
void CLyCairoCanvas::clearRect(const CLyFloatRectangle& rect) {
  if (!mContext) return;
  cairo_save(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(mContext);
  setRectPath(rect);
  cairo_clip(mContext);
  cairo_paint(mContext);
  _flushGl();
  cairo_restore(mContext);
}

// The region's rectangles are in caller coordinates and are shifted by the geometry like every
// other rectangle.
void CLyCairoCanvas::clearRegion(const cairo_region_t* region) {
  if (!mContext || !region || cairo_region_is_empty(region)) return;
  cairo_save(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(mContext);
  const int n = cairo_region_num_rectangles(region);
  for (int i = 0; i < n; i++) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(mContext, r.x - mGeometry.x, r.y - mGeometry.y, r.width, r.height);
  }
  // Pixel-aligned boxes: cairo fills them straight, no coverage mask.
  cairo_fill(mContext);
  _flushGl();
  cairo_restore(mContext);
}

// The whole object is marked as changed, so evas redraws all of it.
void CLyCairoCanvas::update() {
  _flushGl();
  if (mSurface && !mUseGl) cairo_surface_flush(mSurface);
  if (mImage) evas_object_image_data_update_add(mImage, 0, 0, mGeometry.w, mGeometry.h);
}

void CLyCairoCanvas::update(const CLyFloatRectangle& rect) {
  _flushGl();
  if (mSurface && !mUseGl) cairo_surface_flush(mSurface);
  if (!mImage || !(rect.x2 > 0) || !(rect.y2 > 0)) return;
  // Every pixel the rectangle touches, also the partly covered edge pixels.
  const double l = rect.x1 - mGeometry.x, t = rect.y1 - mGeometry.y;
  const int x0 = (int)std::floor(l), y0 = (int)std::floor(t);
  const int x1 = (int)std::ceil(l + rect.x2), y1 = (int)std::ceil(t + rect.y2);
  evas_object_image_data_update_add(mImage, x0, y0, x1 - x0, y1 - y0);
}

// ---------------------------------------------------------------- paths

void CLyCairoCanvas::beginPath() {
  if (mContext) cairo_new_path(mContext);
}

// Adds to the current path without clearing it, which lets the frame methods combine two
// rectangles.
void CLyCairoCanvas::setRectPath(const CLyFloatRectangle& rect) {
  if (!mContext) return;
  cairo_rectangle(mContext, rect.x1 - mGeometry.x, rect.y1 - mGeometry.y, rect.x2, rect.y2);
}

// For a 100 x 50 rectangle with rx 20 and ry 10: rxc = 20, ryc = 10, r = 20, kx = 1 and ky = 2.
// The scale is (1, 0.5), so a circle of radius 20 becomes an ellipse of 20 by 10. cairo keeps the
// path in device space, so the restore that undoes the scale leaves the arcs in place. Negative
// radii fall back to a plain rectangle.
void CLyCairoCanvas::setRoundRectPath(const CLyFloatRectangle& rect, double rx, double ry) {
  if (!mContext) return;
  if (rx == 0 || ry == 0) {
    setRectPath(rect);
    return;
  }
  const double width = rect.x2, height = rect.y2;
  // Radii never exceed half the rectangle, so opposite arcs cannot cross.
  const double rxc = std::min(rx, width * 0.5), ryc = std::min(ry, height * 0.5);
  if (rxc <= 0 || ryc <= 0) {
    setRectPath(rect);
    return;
  }
  const double r = std::max(rxc, ryc);
  const double X = rect.x1 - mGeometry.x, Y = rect.y1 - mGeometry.y;
  const double kx = r / rxc, ky = r / ryc;
  cairo_save(mContext);
  cairo_new_sub_path(mContext);
  // Circle arcs of radius r in a system scaled by (rx/r, ry/r) are ellipse
  // arcs with radii rx, ry on the canvas.
  cairo_scale(mContext, rxc / r, ryc / r);
  cairo_arc(mContext, (X + width - rxc) * kx, (Y + ryc) * ky, r, -M_PI / 2, 0);
  cairo_arc(mContext, (X + width - rxc) * kx, (Y + height - ryc) * ky, r, 0, M_PI / 2);
  cairo_arc(mContext, (X + rxc) * kx, (Y + height - ryc) * ky, r, M_PI / 2, M_PI);
  cairo_arc(mContext, (X + rxc) * kx, (Y + ryc) * ky, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(mContext);
  cairo_restore(mContext);
}

// ---------------------------------------------------------------- fill and stroke

void CLyCairoCanvas::fillRect(const CLyFloatRectangle& color, const CLyFloatRectangle& rect) {
  // The old path is dropped first. The fill consumes the new one.
  if (!mContext) return;
  cairo_new_path(mContext);
  setRectPath(rect);
  setColor(mContext, color);
  cairo_fill(mContext);
}

void CLyCairoCanvas::fillRoundRect(const CLyFloatRectangle& color, const CLyFloatRectangle& rect, double rx,
                                   double ry) {
  // A zero radius goes to fillRect before the context test, and fillRect makes that test itself.
  if (rx == 0 || ry == 0) {
    fillRect(color, rect);
    return;
  }
  if (!mContext) return;
  cairo_new_path(mContext);
  setRoundRectPath(rect, rx, ry);
  setColor(mContext, color);
  cairo_fill(mContext);
}

// The even-odd rule turns the inner rectangle into a hole. save and restore keep that rule from
// staying on the context.
void CLyCairoCanvas::fillFrame(const CLyFloatRectangle& color, const CLyFloatRectangle& outer,
                               const CLyFloatRectangle& inner) {
  if (!mContext) return;
  cairo_save(mContext);
  cairo_new_path(mContext);
  setRectPath(outer);
  setRectPath(inner);
  cairo_set_fill_rule(mContext, CAIRO_FILL_RULE_EVEN_ODD);
  setColor(mContext, color);
  cairo_fill(mContext);
  cairo_restore(mContext);
}

// The outer edge stays square and only the hole gets rounded corners.
void CLyCairoCanvas::fillRoundFrame(const CLyFloatRectangle& color, const CLyFloatRectangle& outer,
                                    const CLyFloatRectangle& inner, double rx, double ry) {
  if (rx == 0 || ry == 0) {
    fillFrame(color, outer, inner);
    return;
  }
  if (!mContext) return;
  cairo_save(mContext);
  cairo_new_path(mContext);
  setRectPath(outer);
  setRoundRectPath(inner, rx, ry);
  cairo_set_fill_rule(mContext, CAIRO_FILL_RULE_EVEN_ODD);
  setColor(mContext, color);
  cairo_fill(mContext);
  cairo_restore(mContext);
}

// The stroke is centred on the rectangle's edge, so half the line width falls outside it. The line
// width stays set on the context afterwards.
void CLyCairoCanvas::strokeRect(const CLyFloatRectangle& color, double lineWidth,
                                const CLyFloatRectangle& rect) {
  if (!mContext) return;
  const double x = rect.x1 - mGeometry.x, y = rect.y1 - mGeometry.y;
  cairo_new_path(mContext);
  cairo_move_to(mContext, x, y);
  cairo_line_to(mContext, x + rect.x2, y);
  cairo_line_to(mContext, x + rect.x2, y + rect.y2);
  cairo_line_to(mContext, x, y + rect.y2);
  cairo_close_path(mContext);
  cairo_set_line_width(mContext, lineWidth);
  setColor(mContext, color);
  cairo_stroke(mContext);
}

void CLyCairoCanvas::strokeRoundRect(const CLyFloatRectangle& color, double lineWidth,
                                     const CLyFloatRectangle& rect, double rx, double ry) {
  if (rx == 0 || ry == 0) {
    strokeRect(color, lineWidth, rect);
    return;
  }
  if (!mContext) return;
  cairo_new_path(mContext);
  setRoundRectPath(rect, rx, ry);
  cairo_set_line_width(mContext, lineWidth);
  setColor(mContext, color);
  cairo_stroke(mContext);
}

// The icon is loaded from the file on each call and is centred in `rect`, clipped to it, at a
// whole-pixel offset. For a rect 51 wide and an icon 24 wide, the offset is floor(13.5 + 0.01) =
// 13. The 0.01 lifts a value such as 12.9999 from rounding error onto 13.
void CLyCairoCanvas::drawIcon(const char* pngPath, const CLyFloatRectangle& rect) {
  if (!mContext) return;
  if (!pngPath) {
    LYLOG_E("Invalid icon path");
    return;
  }
  // cairo opens the file by name: make sure it cannot block on it.
  CLyFileError reason = LY_FILE_OK;
  if (!CLyRegularFile::check(pngPath, &reason)) {
    LYLOG_E("Failed to load icon %s: %s", pngPath, CLyRegularFile::describe(reason));
    return;
  }
  cairo_surface_t* icon = cairo_image_surface_create_from_png(pngPath);
  if (cairo_surface_status(icon) != CAIRO_STATUS_SUCCESS) {
    LYLOG_E("Failed to load icon %s", pngPath);
    cairo_surface_destroy(icon);
    return;
  }
  const int iw = cairo_image_surface_get_width(icon), ih = cairo_image_surface_get_height(icon);
  cairo_save(mContext);
  cairo_new_path(mContext);
  setRectPath(rect);
  cairo_clip(mContext);
  cairo_translate(mContext, (int)std::floor(rect.x1 - mGeometry.x + (rect.x2 - iw) * 0.5 + 0.01),
                  (int)std::floor(rect.y1 - mGeometry.y + (rect.y2 - ih) * 0.5 + 0.01));
  cairo_set_source_surface(mContext, icon, 0, 0);
  cairo_paint(mContext);
  cairo_restore(mContext);
  cairo_surface_destroy(icon);
}

// ---------------------------------------------------------------- bitmaps

cairo_surface_t* CLyCairoCanvas::createSurface(Bitmap* bitmap) {
  // A null bitmap gives a blank 32 x 32 surface. A bitmap that has pixels but is the wrong size or
  // format gives null. Its rows are read at cairo's ARGB32 stride for the width, that is 4 bytes
  // per pixel.
  if (!bitmap) {
    LYLOG_D("Invalid bitmap");
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  }
  if (!bitmap->getPixels() || bitmap->getWidth() < 1 || bitmap->getHeight() < 1) {
    LYLOG_E("Invalid bitmap");
    return nullptr;
  }
  if (Bitmap::bytesPerPixel(bitmap->getFormat()) != 4 || bitmap->getFormat() != BITMAP_FORMAT_BGRA) {
    LYLOG_E("Unsupported bitmap format %d", bitmap->getFormat());
    return nullptr;
  }
  const int w = bitmap->getWidth(), h = bitmap->getHeight();
  // cairo reads the bitmap's own buffer here, so in software mode the bitmap must outlive the
  // surface.
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      bitmap->getPixels(), CAIRO_FORMAT_ARGB32, w, h, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w));
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    LYLOG_E("Failed to create surface");
    cairo_surface_destroy(image);
    return nullptr;
  }
#if LY_CAIRO_HAS_EVAS_GL
  // The pixels are drawn once into a new GL surface and the wrapper is dropped, so the surface
  // returned no longer reads the bitmap's buffer.
  if (mUseGl) {
    cairo_surface_t* gl = cairo_gl_surface_create(mGl->device, CAIRO_CONTENT_COLOR_ALPHA, w, h);
    cairo_t* cr = cairo_create(gl);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    return gl;
  }
#endif
  return image;
}

// The matrix maps canvas coordinates to surface coordinates. The fill consumes the caller's
// current path. The pattern is released right away, since cairo_set_source takes its own
// reference.
void CLyCairoCanvas::_setSourcePattern(cairo_surface_t* surface, const cairo_matrix_t& matrix) {
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_pattern_set_matrix(pattern, &matrix);
  // PAD, not NONE: a crop touching the bitmap's edge would otherwise blend
  // transparent texels into the cell's outer pixel row.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, mFilter);
  cairo_set_source(mContext, pattern);
  cairo_fill(mContext);
  cairo_pattern_destroy(pattern);
}

// Fills the caller's current path with the part `src` stretched onto `dst`. Invalid input clears
// the path, so it cannot reach the next drawing.
void CLyCairoCanvas::drawBitmap(cairo_surface_t* surface, const CLyFloatRectangle& dst,
                                const CLyRectangle& src) {
  if (!mContext) return;
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    LYLOG_E("Invalid surface");
    cairo_new_path(mContext);
    return;
  }
  if (dst.x2 <= 0 || dst.y2 <= 0 || src.w <= 0 || src.h <= 0) {
    LYLOG_E("Invalid rectangle dst %f x %f, src %d x %d", dst.x2, dst.y2, src.w, src.h);
    cairo_new_path(mContext);
    return;
  }
  // `sx` and `sy` are source pixels per canvas pixel. With src 400 x 300 on dst 100 x 100, sx = 4
  // and sy = 3, so k = 3. The reduced surface is then scaled by 4/3 and 1.
  const double sx = src.w / (double)dst.x2, sy = src.h / (double)dst.y2;
  const int k = mSmoothDownscale ? (int)std::floor(std::min(sx, sy)) : 1;
  // Only ARGB32 image surfaces can be read in memory. Other surfaces, and a failed reduction, take
  // the direct path below.
  if (k >= 2 && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    // Reduced pixel p stands for the source pixels max(0, src) + p k onwards.
    cairo_surface_t* reduced = boxReduce(surface, src.x, src.y, src.w, src.h, k);
    if (reduced) {
      const int x0 = std::max(0, src.x), y0 = std::max(0, src.y);
      cairo_matrix_t m;
      // With src.x = -6 and k = 3, x0 = 0, so the pattern starts two reduced pixels before the
      // reduced image.
      cairo_matrix_init_translate(&m, (src.x - x0) / (double)k, (src.y - y0) / (double)k);
      cairo_matrix_scale(&m, sx / k, sy / k);
      cairo_matrix_translate(&m, -(dst.x1 - mGeometry.x), -(dst.y1 - mGeometry.y));
      _setSourcePattern(reduced, m);
      cairo_surface_destroy(reduced);
      return;
    }
  }
  // Points are shifted to dst's corner, scaled, and then shifted to `src`, so dst's top-left
  // canvas point samples source point (src.x, src.y).
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, src.x, src.y);
  cairo_matrix_scale(&m, sx, sy);
  cairo_matrix_translate(&m, -(dst.x1 - mGeometry.x), -(dst.y1 - mGeometry.y));
  _setSourcePattern(surface, m);
}

void CLyCairoCanvas::drawBitmap(Bitmap* bitmap, const CLyFloatRectangle& dst) {
  if (!mContext) return;
  if (!bitmap) {
    LYLOG_E("Invalid bitmap");
    cairo_new_path(mContext);
    return;
  }
  // The surface is made and released on every call. The fill has used it before it is destroyed.
  cairo_surface_t* surface = createSurface(bitmap);
  if (!surface) {
    LYLOG_E("Failed to create surface");
    cairo_new_path(mContext);
    return;
  }
  if (dst.x2 <= 0 || dst.y2 <= 0) {
    LYLOG_E("Invalid rectangle dst %f x %f", dst.x2, dst.y2);
    cairo_new_path(mContext);
    cairo_surface_destroy(surface);
    return;
  }
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, bitmap->getWidth() / (double)dst.x2, bitmap->getHeight() / (double)dst.y2);
  cairo_matrix_translate(&m, -(dst.x1 - mGeometry.x), -(dst.y1 - mGeometry.y));
  _setSourcePattern(surface, m);
  cairo_surface_destroy(surface);
}

// ---------------------------------------------------------------- nearest copy

bool CLyCairoCanvas::canCopyNearest(cairo_surface_t* surface) const {
  // A direct copy must give exactly the pixels cairo would. That needs the nearest filter and the
  // SOURCE operator, which replaces pixels without blending. It also needs an identity matrix,
  // ARGB32 image surfaces in memory (so never GL mode), and no clip.
  if (mUseGl || !mContext || !mSurface || !surface) return false;
  if (mFilter != CAIRO_FILTER_FAST && mFilter != CAIRO_FILTER_NEAREST) return false;
  if (cairo_get_operator(mContext) != CAIRO_OPERATOR_SOURCE) return false;
  if (cairo_surface_get_type(mSurface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(mSurface) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return false;
  cairo_matrix_t ctm;
  cairo_get_matrix(mContext, &ctm);
  if (ctm.xx != 1 || ctm.yy != 1 || ctm.xy != 0 || ctm.yx != 0 || ctm.x0 != 0 || ctm.y0 != 0) return false;
  // A clip set by a caller must be honoured: copy only on an unclipped canvas.
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  cairo_clip_extents(mContext, &cx1, &cy1, &cx2, &cy2);
  return cx1 <= 0 && cy1 <= 0 && cx2 >= cairo_image_surface_get_width(mSurface) &&
         cy2 >= cairo_image_surface_get_height(mSurface);
}

// Copies the pixels of `area` (canvas coordinates, inside the canvas) from
// the part `src` of the surface stretched onto `dst`, sampling the texel
// under each pixel centre like pixman's nearest filter with PAD extension.
void CLyCairoCanvas::_copyNearest(cairo_surface_t* surface, const CLyFloatRectangle& dst,
                                  const CLyRectangle& src, const cairo_region_t* area) {
  // Both surfaces are flushed, so pending cairo drawing is in memory before the pixels are read
  // and overwritten.
  cairo_surface_flush(surface);
  cairo_surface_flush(mSurface);
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  const int sstride = cairo_image_surface_get_stride(surface);
  const unsigned char* sdata = cairo_image_surface_get_data(surface);
  unsigned char* ddata = cairo_image_surface_get_data(mSurface);
  const int dstride = cairo_image_surface_get_stride(mSurface);
  if (!sdata || !ddata) return;
  const double sx = src.w / (double)dst.x2, sy = src.h / (double)dst.y2;
  const double ox = dst.x1 - mGeometry.x, oy = dst.y1 - mGeometry.y;
  // pixman rounds a centre lying exactly on a texel edge down.
  const double e = 1.0 / 65536;
  // With sx = 2 and src.x = 0, canvas column 3 has its centre at u = 7, which lies on a texel
  // edge: floor(7 - e) = 6. Clamping to 0 .. size - 1 repeats the edge texels, as PAD does.
  auto texel = [e](double u, int size) {
    const long i = (long)std::floor(u - e);
    return (int)std::min<long>(std::max<long>(i, 0), size - 1);
  };
  cairo_rectangle_int_t ext;
  cairo_region_get_extents(area, &ext);
  if (ext.width <= 0 || ext.height <= 0) return;
  // The source column of each canvas column is found once over the region's extents and shared by
  // all of its rectangles.
  std::vector<int> xmap((size_t)ext.width);
  for (int x = 0; x < ext.width; x++) xmap[(size_t)x] = texel(src.x + sx * (ext.x + x + 0.5 - ox), sw);
  const int n = cairo_region_num_rectangles(area);
  for (int i = 0; i < n; i++) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(area, i, &r);
    const int* xm = xmap.data() + (r.x - ext.x);
    int lastRow = -1;
    const uint32_t* lastDst = nullptr;
    for (int y = r.y; y < r.y + r.height; y++) {
      const int row = texel(src.y + sy * (y + 0.5 - oy), sh);
      uint32_t* d = reinterpret_cast<uint32_t*>(ddata + (size_t)y * dstride) + r.x;
      if (row == lastRow) {
        // Enlarged photo: this row shows the same texels as the one above.
        std::copy(lastDst, lastDst + r.width, d);
      } else {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(sdata + (size_t)row * sstride);
#pragma GCC unroll 4
        for (int x = 0; x < r.width; x++) d[x] = s[xm[x]];
      }
      lastRow = row;
      lastDst = d;
    }
  }
  // The pixels were written outside cairo, so the extents are marked dirty to drop any cached
  // copy.
  cairo_surface_mark_dirty_rectangle(mSurface, ext.x, ext.y, ext.width, ext.height);
}

// When a direct copy is not possible, or the sizes are invalid, the whole rounded rectangle goes
// through cairo. Otherwise the pixels fully inside the path are copied directly, and cairo draws
// only the partly covered edge pixels, with antialiasing.
void CLyCairoCanvas::drawBitmapInRoundRect(cairo_surface_t* surface, const CLyFloatRectangle& dst,
                                           const CLyRectangle& src, double radius,
                                           const cairo_region_t* keep) {
  if (!mContext) return;
  if (!canCopyNearest(surface) || dst.x2 <= 0 || dst.y2 <= 0 || src.w <= 0 || src.h <= 0) {
    beginPath();
    setRoundRectPath(dst, radius, radius);
    drawBitmap(surface, dst, src);
    return;
  }
  // Canvas coordinates from here on.
  const double l = dst.x1 - mGeometry.x, t = dst.y1 - mGeometry.y;
  const double r = l + dst.x2, b = t + dst.y2;
  double rx = 0, ry = 0;
  if (radius > 0) {
    rx = std::min(radius, dst.x2 * 0.5);
    ry = std::min(radius, dst.y2 * 0.5);
  }
  const cairo_rectangle_int_t canvas = {0, 0, cairo_image_surface_get_width(mSurface),
                                        cairo_image_surface_get_height(mSurface)};
  // Whole pixels inside the path: the inner pixels without the corners.
  cairo_region_t* inside = cairo_region_create();
  // Only pixels wholly inside a box are kept: ceil on the near side and floor on the far side.
  auto addInner = [inside](double x0, double y0, double x1, double y1) {
    const int ix0 = (int)std::ceil(x0), iy0 = (int)std::ceil(y0);
    const int ix1 = (int)std::floor(x1), iy1 = (int)std::floor(y1);
    if (ix1 <= ix0 || iy1 <= iy0) return;
    const cairo_rectangle_int_t c = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    cairo_region_union_rectangle(inside, &c);
  };
  // Two crossing bands leave out the corner squares. For l = 10.5, a width of 100, a height of 50
  // and radius 8, the first band is columns 11 to 109 over rows 8 to 41. The second band is
  // columns 19 to 101 over all rows.
  addInner(l, t + ry, r, b - ry);
  if (rx > 0 && ry > 0) addInner(l + rx, t, r - rx, b);
  cairo_region_intersect_rectangle(inside, &canvas);
  // Every pixel the path touches; what is not inside is the edge for cairo.
  const int ox0 = (int)std::floor(l), oy0 = (int)std::floor(t);
  const cairo_rectangle_int_t outer = {ox0, oy0, (int)std::ceil(r) - ox0, (int)std::ceil(b) - oy0};
  cairo_region_t* edge = cairo_region_create_rectangle(&outer);
  cairo_region_intersect_rectangle(edge, &canvas);
  cairo_region_subtract(edge, inside);
  // `keep` is in caller coordinates. Its pixels are left out of both parts, so they are never
  // touched.
  if (keep) {
    cairo_region_t* k = cairo_region_copy(keep);
    cairo_region_translate(k, -mGeometry.x, -mGeometry.y);
    cairo_region_subtract(inside, k);
    cairo_region_subtract(edge, k);
    cairo_region_destroy(k);
  }

  if (!cairo_region_is_empty(inside)) _copyNearest(surface, dst, src, inside);
  if (!cairo_region_is_empty(edge)) {
    cairo_save(mContext);
    cairo_new_path(mContext);
    const int n = cairo_region_num_rectangles(edge);
    for (int i = 0; i < n; i++) {
      cairo_rectangle_int_t e;
      cairo_region_get_rectangle(edge, i, &e);
      cairo_rectangle(mContext, e.x, e.y, e.width, e.height);
    }
    // The edge rectangles clip cairo's rounded fill, so pixels already copied are not drawn twice.
    // The restore removes the clip.
    cairo_clip(mContext);
    beginPath();
    setRoundRectPath(dst, radius, radius);
    drawBitmap(surface, dst, src);
    cairo_restore(mContext);
  } else {
    // Leaves the path empty, as the drawing branch does when its fill consumes the path.
    cairo_new_path(mContext);
  }
  cairo_region_destroy(edge);
  cairo_region_destroy(inside);
}
