/*
 * Runs the effect editor's screen: a strip of effect thumbnails over the photo, an outline of the
 * cell's crop, and a strength slider. On creation it shrinks the photo once into a small source
 * copy, then builds the strip, where each item filters that copy with its own effect. The first
 * image resize builds the outline box, and later moves and resizes redraw it from the shape the
 * owner reports. Rotation switches the slider's direction, passes the event on in an idler, and
 * then scrolls the chosen effect back into view. The implementation object _pe holds all of this
 * state; when it could not be allocated, each getter returns a default and the handlers do
 * nothing.
 */
#include "view/CLyEditEffectView.h"

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codec/Bitmap.h"
#include "common/CLyEflHelp.h"
#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengrid.h"
#include "image-editor/IE_Effects.h"
#include "image-editor/ie_image.h"
#include "platform/core/CLyLog.h"
#include "view/CLyEditEffectViewImpl.h"

using namespace LyTheme;

namespace {

constexpr const char* kTextDomain = "pictavo";
constexpr const char* kStripLayoutPart = "elm.swallow.content";
constexpr int kThumbnailSide = 162;  // design pixels: the short side of every thumbnail
constexpr int kItemSide = 164;       // design pixels: an item of the strip
constexpr double kBringInDelay = 0.5;

// Halves a w x h image with 2 x 2 averages; the caller frees the result.
unsigned char* halve(const unsigned char* src, int w, int h, int* ow, int* oh) {
  // Odd sizes lose their last row or column, while a one pixel side is clamped and reuses that
  // pixel: 5 x 3 becomes 2 x 1 and 1 x 1 stays 1 x 1. Adding 2 before the shift rounds the
  // four-pixel average to nearest.
  const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
  auto* out = static_cast<unsigned char*>(malloc((size_t)nw * nh * 4));
  if (!out) return nullptr;
  for (int y = 0; y < nh; ++y) {
    const unsigned char* r0 = src + (size_t)std::min(2 * y, h - 1) * w * 4;
    const unsigned char* r1 = src + (size_t)std::min(2 * y + 1, h - 1) * w * 4;
    unsigned char* o = out + (size_t)y * nw * 4;
    for (int x = 0; x < nw; ++x) {
      const int x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
      for (int c = 0; c < 4; ++c)
        o[x * 4 + c] = (unsigned char)((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) >> 2);
    }
  }
  *ow = nw;
  *oh = nh;
  return out;
}

// Lets the thumbnail cover its square whatever size the item gives it: the
// longer side overflows evenly at both ends.
void coverFill(void*, Evas*, Evas_Object* obj, void*) {
  int iw = 0, ih = 0, w = 0, h = 0;
  evas_object_image_size_get(obj, &iw, &ih);
  evas_object_geometry_get(obj, nullptr, nullptr, &w, &h);
  if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return;
  // The larger of the two ratios makes the image cover the square. A 216 x 162 image in a 162 x
  // 162 square gets scale 1.0, so its fill is 216 x 162 at x = -27 and 27 px are cut on each side.
  const double scale = std::max((double)w / iw, (double)h / ih);
  const int fw = (int)std::lround(iw * scale), fh = (int)std::lround(ih * scale);
  evas_object_image_fill_set(obj, (w - fw) / 2, (h - fh) / 2, fw, fh);
}

}  // namespace

CLyEditEffectView::CLyEditEffectView() : CLyEditEffectView(nullptr) {}

CLyEditEffectView::CLyEditEffectView(app_assist::WViewController* owner)
    : CLyEditView(owner), _pe(new (std::nothrow) _CLyEditEffectViewImpl) {
  if (!_pe) {
    LYLOG_E("Failed to create implement");
    return;
  }
  _pe->valueHandler = [this](double value) { _onSliderValue(value); };
  _pe->dragHandler = [this](double value, bool dragging) { _onSliderDrag(value, dragging); };
}

CLyEditEffectView::~CLyEditEffectView() {
  delete _pe;
}

void CLyEditEffectView::setShapeQueryHandler(ShapeQueryHandler handler) {
  if (_pe) _pe->shapeQuery = std::move(handler);
}

int CLyEditEffectView::getSelectedEffect() const {
  return _pe ? _pe->selectedEffect : -1;
}

int CLyEditEffectView::getStrength() const {
  return _pe ? _pe->strength : 0;
}

Evas_Object* CLyEditEffectView::getSlider() const {
  return _pe ? _pe->slider : nullptr;
}

CLyGengrid* CLyEditEffectView::getEffectList() const {
  // The strip is found by the part name it was attached under in _createEffectList, so this is
  // null until that step has run.
  auto control = findControl(Edit::kGengridOptions).lock();
  return control ? dynamic_cast<CLyGengrid*>(control.get()) : nullptr;
}

CLyFocusBox* CLyEditEffectView::getFocusBox() const {
  return _pe ? _pe->focusBox : nullptr;
}

void CLyEditEffectView::getThumbnailSize(int* w, int* h) const {
  if (w) *w = _pe ? _pe->thumbnailW : 0;
  if (h) *h = _pe ? _pe->thumbnailH : 0;
}

// ---------------------------------------------------------------- creation

void CLyEditEffectView::onCreated() {
  if (!_pe) return;
  // The thumbnail source is built before the strip because the strip's icon getter returns no icon
  // while the source is missing.
  emitOrientation();
  showEffectList(true);
  showTitle(true);
  _createThumbnailSource();
  _createEffectList();
}

// The photo once, at the thumbnails' size: every thumbnail filters this
// small copy instead of the photo.
void CLyEditEffectView::_createThumbnailSource() {
  int w = 0, h = 0;
  getBitmapSize(&w, &h);
  Bitmap* bitmap = getBitmap();
  unsigned char* pixels = bitmap ? bitmap->getPixels() : nullptr;
  if (!pixels || w <= 0 || h <= 0) {
    LYLOG_E("Image Internal Buffer Get Failed");
    return;
  }
  // The thumbnail's short side is t and its long side follows the photo's aspect. A 4000 x 3000
  // photo with t = 162 gives 216 x 162.
  const int t = std::max(CLyEflHelp::scaledSize(kThumbnailSide), 1);
  int tw, th;
  if (w >= h) {
    tw = std::max((int)((long long)w * t / h), 1);
    th = t;
  } else {
    tw = t;
    th = std::max((int)((long long)h * t / w), 1);
  }
  // Halving first keeps the small copy free of the shimmer a bilinear
  // step over many pixels leaves.
  unsigned char* reduced = nullptr;
  const unsigned char* from = pixels;
  int fw = w, fh = h;
  // Halving stops before either side would drop below the target. For 4000 x 3000 toward 216 x 162
  // this runs 2000 x 1500, 1000 x 750, 500 x 375, 250 x 187 and stops there, because 125 < 216;
  // the last resize then goes from 250 x 187 to 216 x 162.
  while (fw / 2 >= tw && fh / 2 >= th) {
    int nw = 0, nh = 0;
    unsigned char* next = halve(from, fw, fh, &nw, &nh);
    // If a halving fails, the resize starts from the last copy that succeeded.
    if (!next) break;
    // Only the intermediate copies are freed here; the first value of from is the bitmap's own
    // pixels.
    free(reduced);
    reduced = next;
    from = next;
    fw = nw;
    fh = nh;
  }
  auto* thumbnail = static_cast<unsigned char*>(calloc((size_t)tw * th, 4));
  if (!thumbnail) {
    LYLOG_E("inter.pbBuf is null ,Calloc failed");
    free(reduced);
    return;
  }
  IeImageInfo src = lyEditPixels(const_cast<unsigned char*>(from), fw, fh);
  IeImageInfo dst = lyEditPixels(thumbnail, tw, th);
  IEL_resize_image(&src, &dst);
  free(reduced);
  // A second call replaces the earlier source and frees it.
  free(_pe->thumbnailSource);
  _pe->thumbnailSource = thumbnail;
  _pe->thumbnailW = tw;
  _pe->thumbnailH = th;
}

void CLyEditEffectView::_createEffectList() {
  auto* grid = new (std::nothrow) CLyGengrid();
  if (!grid) {
    LYLOG_E("Failed to create gengrid");
    return;
  }
  grid->setBackKeyHandler([this](bool* destroy) {
    LYLOG_W("Back HW button");
    *destroy = false;
    _cancel(true);
  });
  // Each item's data is its row in the engine's effect list, stored in the pointer. The label is
  // strdup'ed because Elementary frees the text a getter returns.
  grid->setTextGetter([](void* data, Evas_Object*, const char* part) -> char* {
    if (!part || strcmp(part, Item::kText) != 0) return nullptr;
    const IeEffect* effect = IE_Engine_Effect_Get((int)(intptr_t)data);
    return effect ? strdup(dgettext(kTextDomain, effect->labelId)) : nullptr;
  });
  grid->setContentGetter([this](void* data, Evas_Object* obj, const char* part) -> Evas_Object* {
    if (!part) return nullptr;
    if (strcmp(part, Item::kIcon) == 0) return _createThumbnail((int)(intptr_t)data, obj);
    if (strcmp(part, Item::kVgShape) == 0) {
      Evas_Object* button = elm_button_add(obj);
      elm_object_style_set(button, Style::kFloatingButton);
      evas_object_show(button);
      return button;
    }
    return nullptr;
  });
  grid->setItemStyle(Style::kEffect);
  grid->setPressEffect(true);
  grid->setBringInOnRotate(false);
  const int side = CLyEflHelp::scaledSize(kItemSide);
  grid->setItemSize(side, side, side, side);
  grid->setItemAlign(0.5, 0.5, 0.5, 0.5);

  Evas_Object* edit = getEvasObj();
  _pe->stripLayout = edit ? CLyEflHelp::createLayout(edit, "Gengrid parent layout") : nullptr;
  // If the layout or the grid fails, the grid is destroyed and the view has no strip;
  // getEffectList then returns null.
  if (!_pe->stripLayout || !grid->prepare(getWindow(), _pe->stripLayout)) {
    LYLOG_E("Failed to create gengrid");
    grid->destroy();
    return;
  }
  grid->showScrollbar(true);
  // The strip bounces at its ends; a bar over the effect names would only hide them.
  elm_scroller_policy_set(grid->getGengrid(), ELM_SCROLLER_POLICY_OFF, ELM_SCROLLER_POLICY_OFF);
  // There is one item per engine effect in the engine's order, and each item's click passes its
  // row to _onEffectClicked along with the clicked and previous items.
  for (int row = 0; row < IE_Engine_Effect_Count(); ++row) {
    Elm_Object_Item* item =
        grid->appendItem((void*)(intptr_t)row,
                         [this](Elm_Object_Item* clicked, Elm_Object_Item* previous, void* data) {
                           _onEffectClicked((int)(intptr_t)data, clicked, previous);
                         },
                         (void*)(intptr_t)row);
    if (!item) LYLOG_E("Append error");
  }
  // Registering under kGengridOptions is what lets getEffectList find the grid later.
  attachControl(grid, Edit::kGengridOptions, false);
  elm_object_part_content_set(_pe->stripLayout, kStripLayoutPart, grid->getEvasObj());
  elm_object_part_content_set(edit, Edit::kGengridOptions, _pe->stripLayout);
}

// The thumbnail step: the row's effect on the small copy, as the item's icon.
Evas_Object* CLyEditEffectView::_createThumbnail(int row, Evas_Object* gengrid) {
  const IeEffect* effect = IE_Engine_Effect_Get(row);
  // There is no icon without the small source copy or without a valid effect.
  if (!effect || !_pe->thumbnailSource) return nullptr;
  const int tw = _pe->thumbnailW, th = _pe->thumbnailH;
  auto* out = static_cast<unsigned char*>(calloc((size_t)tw * th, 4));
  if (!out) {
    LYLOG_E("Output.pbBuf is null, Calloc Failed ");
    return nullptr;
  }
  IeImageInfo src = lyEditPixels(_pe->thumbnailSource, tw, th);
  IeImageInfo dst = lyEditPixels(out, tw, th);
  // The engine writes a filtered copy of the thumbnail source into out.
  if (IE_Engine_Apply_Effect(&src, &dst, effect->effectNumber) != IE_ERROR_NONE)
    memcpy(out, _pe->thumbnailSource, (size_t)tw * th * 4);  // the photo as it is beats a black tile
  Evas_Object* image = evas_object_image_add(evas_object_evas_get(gengrid));
  evas_object_image_size_set(image, tw, th);
  evas_object_image_alpha_set(image, EINA_TRUE);
  // The image keeps its own copy of the pixels, so out can be freed right after.
  evas_object_image_data_copy_set(image, out);
  evas_object_image_data_update_add(image, 0, 0, tw, th);
  free(out);
  evas_object_image_scale_hint_set(image, EVAS_IMAGE_SCALE_HINT_STATIC);
  evas_object_image_smooth_scale_set(image, EINA_TRUE);
  // Later resizes by the item reapply the cover fill; the direct call below sets it for the side
  // given here.
  evas_object_event_callback_add(image, EVAS_CALLBACK_RESIZE, coverFill, nullptr);
  const int side = CLyEflHelp::scaledSize(kThumbnailSide);
  evas_object_resize(image, side, side);
  coverFill(nullptr, nullptr, image, nullptr);
  // Pixels given as data need no preloading: the tile is whole in the frame that shows it.
  evas_object_show(image);
  return image;
}

// ---------------------------------------------------------------- outline and rotation

void CLyEditEffectView::onImageResized() {
  if (!_pe) return;
  LYLOG_D("Effect view ImageResized");
  // The hover box, the redraw callbacks and the outline box are created only on the first resize
  // that finds no focus box.
  if (!_pe->focusBox) {
    Evas_Object* hover = getHoverLayout();
    if (!hover) return;
    _pe->hoverBox = elm_box_add(hover);
    evas_object_size_hint_weight_set(_pe->hoverBox, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
    evas_object_size_hint_align_set(_pe->hoverBox, EVAS_HINT_FILL, EVAS_HINT_FILL);
    // The hover box lets events pass, so touches still reach the photo below the outline.
    evas_object_pass_events_set(_pe->hoverBox, EINA_TRUE);
    elm_object_part_content_set(hover, Hover::kHover, _pe->hoverBox);
    evas_object_show(_pe->hoverBox);
    // The outline follows the photo wherever the layout moves it.
    for (Evas_Object* obj : {_pe->hoverBox, getImage()})
      for (Evas_Callback_Type type : {EVAS_CALLBACK_RESIZE, EVAS_CALLBACK_MOVE})
        evas_object_event_callback_add(
            obj, type,
            [](void* data, Evas*, Evas_Object*, void*) {
              static_cast<CLyEditEffectView*>(data)->_drawOutline();
            },
            this);
    auto* box = new (std::nothrow) CLyFocusBox;
    if (!box || !box->create(_pe->hoverBox, _pe->hoverBox)) {
      LYLOG_E("Failed to create focusBox");
      delete box;
      return;
    }
    box->setEnabled(false);  // an outline only: no handlers to drag
    _pe->focusBox = box;
    // The original is taken before any effect touches the pixels.
    if (Evas_Object* image = getImage())
      if (!ie_image_preload_pending(image)) getOriginalBuffer();
  }
  _drawOutline();
}

void CLyEditEffectView::_drawOutline() {
  CLyFocusBox* box = _pe->focusBox;
  if (!box) return;
  // The box is resized before the early return below, so it keeps up with the layout even when no
  // outline can be drawn.
  box->resize();
  int x = 0, y = 0, w = 0, h = 0, bw = 0, bh = 0;
  getImageGeometry(&x, &y, &w, &h);
  getBitmapSize(&bw, &bh);
  LYLOG_D("Image Size : (%d, %d)(%d, %d)", x, y, w, h);
  CLyFloatRectangle drawRect;
  CLyRectangle crop;
  double radius = 0.0;
  // Without a shape query, with an empty image or bitmap, or when the query gives no shape, no
  // dimmed outline is shown.
  if (!_pe->shapeQuery || w <= 0 || h <= 0 || bw <= 0 || bh <= 0 || !_pe->shapeQuery(drawRect, crop, radius))
    return;
  LYLOG_D("drawRect: (%d, %d)(%d, %d)", (int)drawRect.x1, (int)drawRect.y1, (int)drawRect.x2,
          (int)drawRect.y2);
  // The crop is in bitmap pixels and is mapped onto the shown image. With a 2000 x 1500 bitmap
  // shown at 400 x 300 from (10, 20), sx is 0.2, so a crop x of 200 lands at 10 + 40 = 50.
  const double sx = (double)w / bw, sy = (double)h / bh;
  const CLyFloatRectangle outer((float)x, (float)y, (float)w, (float)h);
  const CLyFloatRectangle inner((float)(x + crop.x * sx), (float)(y + crop.y * sy), (float)(crop.w * sx),
                                (float)(crop.h * sy));
  // The corner radius is scaled by the ratio of inner's x2 to the drawn rectangle's x2, and stays
  // as it is when drawRect.x2 is not positive.
  const double cornerScale = drawRect.x2 > 0 ? inner.x2 / drawRect.x2 : 1.0;
  box->showDimmed(outer, inner, (int)std::lround(radius * cornerScale));
}

void CLyEditEffectView::onEvent(const CLyEvent& event) {
  if (!_pe || event.type != CLyEvent::WINDOW_ROTATED) {
    CLyEditView::onEvent(event);
    return;
  }
  // Angles of 0 and 180 count as portrait; any other angle gives a vertical, inverted slider.
  const bool portrait = event.data == 0 || event.data == 180;
  emitOrientation();
  if (_pe->slider) {
    LYLOG_D("degree: %d", event.data);
    elm_slider_horizontal_set(_pe->slider, portrait ? EINA_TRUE : EINA_FALSE);
    elm_slider_inverted_set(_pe->slider, portrait ? EINA_FALSE : EINA_TRUE);
  }
  // A drag the turn cut short ends: the strip comes back. The strength stays
  // as it was (a stop would round it to tens).
  showEffectList(true);
  // Cancelling the pending idler merges quick turns, so the base view handles only the last
  // rotation.
  app_assist::WTimer::cancel(_pe->rotateIdler);
  _pe->rotateIdler = app_assist::WTimer::addIdler(
      [this, event](void*) {
        LYLOG_D("Effect view rotate idler");
        CLyEditView::onEvent(event);
        // Each new rotation restarts the 0.5 s bring-in, so the strip scrolls only once after the
        // layout has settled.
        app_assist::WTimer::cancel(_pe->bringInTimer);
        _pe->bringInTimer = app_assist::WTimer::addTimer(
            kBringInDelay,
            [this](void*) {
              LYLOG_D("Bring in effect item");
              CLyGengrid* list = getEffectList();
              Evas_Object* gengrid = list ? list->getGengrid() : nullptr;
              if (!gengrid) return false;
              Elm_Object_Item* item = elm_gengrid_selected_item_get(gengrid);
              // With no effect selected, the strip scrolls back to its first item.
              if (!item) item = elm_gengrid_first_item_get(gengrid);
              if (item) elm_gengrid_item_bring_in(item, ELM_GENGRID_ITEM_SCROLLTO_IN);
              return false;
            },
            nullptr, getEvasObj());
        return false;
      },
      nullptr, getEvasObj());
}
