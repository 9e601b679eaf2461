/*
 * Builds and runs the shared edit screen. prepare assembles a layout with Cancel and Apply title
 * buttons, a hover layout and a box that centres the photo, which is loaded from the caller's BGRA
 * bitmap. getOriginalBuffer keeps a copy of the preview's first pixels so subclasses can redraw
 * from it. At Apply, the virtual _generateEffect edits the full bitmap, which then passes to the
 * apply handler. The bitmap, file path and handlers must be set before prepare, and onCreateView
 * only returns a layout after prepare has succeeded.
 */
#include "view/CLyEditView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codec/Bitmap.h"
#include "common/CLyAppData.h"
#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "control/CLyGesture.h"
#include "image-editor/ie_image.h"
#include "misc/CLyLogManager.h"
#include "platform/core/CLyLog.h"
#include "platform/efl_extension.h"
#include "platform/uxt_theme.h"

using namespace LyTheme;

namespace {

// Domain for the translatable text of the title buttons.
constexpr const char* kTextDomain = "pictavo";

// Copies the path that CLyUtil::getEdjPath allocates, then frees it; a null path becomes an empty
// string, which every caller treats as a missing resource.
std::string edjPath(const char* name) {
  char* path = CLyUtil::getEdjPath(name);
  std::string result = path ? path : "";
  free(path);
  return result;
}

// Gives the title buttons the accent colours in place of the title text colours, for both normal
// and dim states.
void replaceTitleColors(Evas_Object* button) {
  uxt_theme_object_replace_color(button, ColorClass::kTitleTextDim, ColorClass::kAccentDim);
  uxt_theme_object_replace_color(button, ColorClass::kTitleText, ColorClass::kAccent);
}

}  // namespace

// The private record behind _pv. It owns the malloc'd originalBuffer, and it owns bitmap until
// _apply hands it to the apply handler.
struct _CLyEditViewImpl {
  app_assist::WViewController* owner = nullptr;
  CLyEditView* view = nullptr;
  Evas_Object* window = nullptr;
  Evas_Object* parent = nullptr;
  Evas_Object* editLayout = nullptr;
  Evas_Object* hoverLayout = nullptr;
  Evas_Object* photoBox = nullptr;  // centres the photo in its area
  Evas_Object* applyButton = nullptr;
  Evas_Object* cancelButton = nullptr;
  Evas_Object* image = nullptr;
  unsigned char* originalBuffer = nullptr;  // w x h x 4 of the preview, once taken
  int originalW = 0;
  int originalH = 0;
  Bitmap* bitmap = nullptr;  // owned until Apply hands it over
  int bitmapW = 0;
  int bitmapH = 0;
  std::string filePath;
  // Holds the gesture and any attached controls; rotation events are forwarded to them.
  CLyControlManager controls;
  CLyEditView::KeyHandler moreKeyHandler;
  CLyEditView::KeyHandler cancelHandler;
  CLyEditView::ApplyHandler applyHandler;
  CLyEditView::CloseHandler closeHandler;

  // The photo keeps its proportions inside its area: its size hints follow
  // the area, the box around it centres it.
  static void __onAreaResize(void* data, Evas*, Evas_Object*, void*) {
    static_cast<_CLyEditViewImpl*>(data)->fitImage();
  }
  // Fits the photo to the area's width, and to its height if the result is too tall. For an area
  // of 1000x800 and a photo of 400x300: w=1000, h=300*1000/400=750, which fits. For a 300x400
  // photo: h=1333>800, so h=800 and w=300*800/400=600. The 64-bit products keep large sizes from
  // overflowing.
  void fitImage() {
    if (!photoBox || !image) return;
    int vw = 0, vh = 0, pw = 0, ph = 0;
    evas_object_geometry_get(photoBox, nullptr, nullptr, &vw, &vh);
    ie_image_shown_size_get(image, &pw, &ph);
    // Until both the area and the shown photo have a size, the old hints stay.
    if (vw <= 0 || vh <= 0 || pw <= 0 || ph <= 0) return;
    int w = vw, h = (int)((long long)ph * vw / pw);
    if (h > vh) {
      h = vh;
      w = (int)((long long)pw * vh / ph);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Equal min and max hints keep the box from stretching the photo out of proportion.
    evas_object_size_hint_min_set(image, w, h);
    evas_object_size_hint_max_set(image, w, h);
  }
  // Forwards the image widget's resize notice to the view's virtual hook.
  static void __onImageResized(void* data, Evas_Object*) {
    auto* self = static_cast<_CLyEditViewImpl*>(data);
    self->view->onImageResized();
  }
  // The back key passes true, so _cancel may end the view itself.
  static void __onBackKey(void* data, Evas_Object*, void*) { static_cast<CLyEditView*>(data)->_cancel(true); }
  // The handler may clear destroy to keep the view. The weak pointer guards against a handler that
  // has already ended it.
  static void __onMoreKey(void* data, Evas_Object*, void*) {
    auto* self = static_cast<CLyEditView*>(data);
    CLyEditView::KeyHandler handler = self->_pv->moreKeyHandler;
    if (!handler) return;
    bool destroy = true;
    app_assist::WViewControllerWeakPtr alive = self->getWeakPtr();
    handler(&destroy);
    if (!alive.expired() && destroy) self->destroy();
  }
};

CLyEditView::CLyEditView() : CLyEditView(nullptr) {}

// A nothrow allocation: on failure _pv stays null, and every method checks it before use.
CLyEditView::CLyEditView(app_assist::WViewController* owner) : _pv(new (std::nothrow) _CLyEditViewImpl) {
  if (!_pv) {
    LYLOG_E("Failed to create implement");
    return;
  }
  _pv->owner = owner;
  _pv->view = this;
}

// Frees the preview copy and any bitmap that was not handed over at Apply.
CLyEditView::~CLyEditView() {
  if (!_pv) return;
  free(_pv->originalBuffer);
  delete _pv->bitmap;
  delete _pv;
}

// ---------------------------------------------------------------- setters

void CLyEditView::setMoreKeyHandler(KeyHandler handler) {
  if (_pv) _pv->moreKeyHandler = std::move(handler);
}

void CLyEditView::setCancelHandler(KeyHandler handler) {
  if (_pv) _pv->cancelHandler = std::move(handler);
}

void CLyEditView::setApplyHandler(ApplyHandler handler) {
  if (_pv) _pv->applyHandler = std::move(handler);
}

void CLyEditView::setCloseHandler(CloseHandler handler) {
  if (_pv) _pv->closeHandler = std::move(handler);
}

// Takes ownership of the bitmap. Without a record it is deleted at once. Passing the current
// pointer again does not delete it, and a null bitmap records a size of 0x0.
void CLyEditView::setBitmap(Bitmap* bitmap) {
  if (!_pv) {
    delete bitmap;
    return;
  }
  if (_pv->bitmap != bitmap) delete _pv->bitmap;
  _pv->bitmap = bitmap;
  _pv->bitmapW = bitmap ? bitmap->getWidth() : 0;
  _pv->bitmapH = bitmap ? bitmap->getHeight() : 0;
}

void CLyEditView::setFilePath(const std::string& path) {
  if (_pv) _pv->filePath = path;
}

// ---------------------------------------------------------------- building

bool CLyEditView::prepare(Evas_Object* win, Evas_Object* parent) {
  // Must follow setBitmap, setFilePath and the handler setters: the back and more keys are only
  // connected if their handlers exist at this point.
  if (!_pv) return false;
  if (!win) {
    LYLOG_E("Invalid win");
    return false;
  }
  if (!parent) {
    LYLOG_E("Invalid parent");
    return false;
  }
  // A second call changes nothing and still reports success.
  if (_pv->editLayout) {
    LYLOG_W("Already prepared");
    return true;
  }
  _pv->window = win;
  _pv->parent = parent;
  if (!_build()) return false;
  ie_image_set_resized_callback(_pv->image, _CLyEditViewImpl::__onImageResized, _pv);
  if (_pv->cancelHandler)
    eext_object_event_callback_add(_pv->editLayout, EEXT_CALLBACK_BACK, _CLyEditViewImpl::__onBackKey, this);
  if (_pv->moreKeyHandler)
    eext_object_event_callback_add(_pv->editLayout, EEXT_CALLBACK_MORE, _CLyEditViewImpl::__onMoreKey, this);
  return true;
}

bool CLyEditView::_build() {
  // The bitmap is checked here, so _createPhoto can read it without further tests.
  Bitmap* bitmap = _pv->bitmap;
  // The preview and the effects read 4-byte B, G, R, A pixels, which is
  // what every decoded photo of the collage is.
  if (!bitmap || !bitmap->getPixels() || bitmap->getFormat() != BITMAP_FORMAT_BGRA ||
      bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) {
    LYLOG_E("Invalid bitmap");
    return false;
  }
  const std::string edit = edjPath(File::kEdit);
  if (edit.empty()) {
    LYLOG_E("Invalid resource path");
    return false;
  }
  // Any failure from here deletes the edit layout, so a later prepare can start over.
  _pv->editLayout = elm_layout_add(_pv->parent);
  if (!_pv->editLayout || !elm_layout_file_set(_pv->editLayout, edit.c_str(), Group::kEdit)) {
    LYLOG_E("Invalid resource path");
    if (_pv->editLayout) evas_object_del(_pv->editLayout);
    _pv->editLayout = nullptr;
    return false;
  }
  evas_object_size_hint_weight_set(_pv->editLayout, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(_pv->editLayout, EVAS_HINT_FILL, EVAS_HINT_FILL);
  _createTitleButtons();

  const std::string hover = edjPath(File::kHover);
  _pv->hoverLayout = hover.empty() ? nullptr : elm_layout_add(_pv->editLayout);
  if (!_pv->hoverLayout || !elm_layout_file_set(_pv->hoverLayout, hover.c_str(), Group::kHover)) {
    LYLOG_E("Invalid resource path");
    evas_object_del(_pv->editLayout);  // takes the hover layout along
    _pv->editLayout = nullptr;
    _pv->hoverLayout = nullptr;
    return false;
  }
  // The hover layout fills the edit layout's grid part, and the photo box sits inside it.
  elm_object_part_content_set(_pv->editLayout, Edit::kGrid, _pv->hoverLayout);

  // The photo is shown whole, neither zoomed nor panned: a box centring it
  // is all its area needs.
  Evas_Object* box = elm_box_add(_pv->hoverLayout);
  evas_object_size_hint_weight_set(box, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(box, EVAS_HINT_FILL, EVAS_HINT_FILL);
  elm_object_part_content_set(_pv->hoverLayout, Hover::kContent, box);
  // Refits the photo every time its area changes size; onDestroy removes this callback with the
  // same data pointer.
  evas_object_event_callback_add(box, EVAS_CALLBACK_RESIZE, _CLyEditViewImpl::__onAreaResize, _pv);
  _pv->photoBox = box;
  // A photo that fails to load is only logged: the screen is still built, so getImage and
  // getInternalImage then return null.
  if (!_createPhoto()) LYLOG_E("Failed to load file");
  return true;
}

void CLyEditView::_createTitleButtons() {
  const std::string title = edjPath(File::kTitle);
  if (title.empty()) {
    LYLOG_E("EDJ is invalid");
    return;
  }
  struct Side {
    const char* style;
    const char* part;
    const char* text;
    const char* slot;
    Evas_Smart_Cb clicked;
    Evas_Object** button;
  };
  // One row per title button: its style, part, text, layout slot, click action and the field that
  // keeps it.
  const Side sides[] = {
      {Style::kTitleLeftButton, Title::kLeftBtn, "IDS_TPLATFORM_ACBUTTON_CANCEL_ABB", Edit::kLeftBtn,
       [](void* data, Evas_Object*, void*) { static_cast<CLyEditView*>(data)->_cancel(false); },
       &_pv->cancelButton},
      {Style::kTitleRightButton, Title::kRightBtn, "IDS_GALLERY_ACBUTTON_APPLY_ABB", Edit::kRightBtn,
       [](void* data, Evas_Object*, void*) { static_cast<CLyEditView*>(data)->_apply(); }, &_pv->applyButton},
  };
  // A side whose layout fails is skipped, so its button field stays null and its getter returns
  // null.
  for (const Side& side : sides) {
    Evas_Object* layout = elm_layout_add(_pv->editLayout);
    if (!layout || !elm_layout_file_set(layout, title.c_str(), Group::kTitleButton)) {
      LYLOG_E("EDJ is invalid");
      if (layout) evas_object_del(layout);
      continue;
    }
    Evas_Object* button = elm_button_add(layout);
    elm_object_style_set(button, side.style);
    replaceTitleColors(button);
    elm_object_domain_translatable_text_set(button, kTextDomain, side.text);
    evas_object_smart_callback_add(button, "clicked", side.clicked, this);
    elm_object_part_content_set(layout, side.part, button);
    elm_object_part_content_set(_pv->editLayout, side.slot, layout);
    *side.button = button;
  }
  // Nothing to apply until an edit is made.
  enableApplyButton(false);
}

bool CLyEditView::_createPhoto() {
  int sw = 0, sh = 0;
  // Falls back to the window's size when the app has no screen size; the size is passed to the
  // loader along with the bitmap's pixels and dimensions.
  CLyAppData::getInstance()->getScreenSize(&sw, &sh);
  if (sw <= 0 || sh <= 0) evas_object_geometry_get(_pv->window, nullptr, nullptr, &sw, &sh);

  Evas_Object* box = _pv->photoBox;
  Bitmap* bitmap = _pv->bitmap;
  Evas_Object* image = ie_image_create(box, false);
  if (!image || !ie_image_file_load_copy(image, _pv->filePath.c_str(), bitmap->getPixels(),
                                         bitmap->getWidth(), bitmap->getHeight(), sw, sh)) {
    if (image) evas_object_del(image);
    return false;
  }
  _pv->image = image;
  evas_object_size_hint_align_set(image, 0.5, 0.5);
  evas_object_size_hint_weight_set(image, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  elm_box_pack_end(box, image);
  evas_object_show(image);
  // Fits once now, since the area may already have its final size and send no further resize.
  _pv->fitImage();

  // Routes every gesture to the virtual processGestureEvent; effect views use it for swipes.
  // Failing to create it still leaves the photo loaded.
  auto* gesture = new (std::nothrow)
      CLyGesture([this](int type, int state, void* info) { processGestureEvent(type, state, info); });
  if (!gesture) {
    LYLOG_E("Failed to create gesture");
    return true;
  }
  gesture->setTarget(_pv->hoverLayout);
  _pv->controls.attach(_pv->editLayout, gesture, Edit::kGesture, false);
  return true;
}

// Shows and returns the layout that prepare built; returns null if prepare has not succeeded.
Evas_Object* CLyEditView::onCreateView(Evas_Object*, void*) {
  if (!_pv || !_pv->editLayout) {
    LYLOG_E("Not initialized!");
    return nullptr;
  }
  evas_object_show(_pv->editLayout);
  return _pv->editLayout;
}

void CLyEditView::onDestroy() {
  if (!_pv) return;
  // The photo goes with the layout: no resize may reach a view being torn down.
  if (_pv->image) ie_image_set_resized_callback(_pv->image, nullptr, nullptr);
  // The same function and data pointer as at registration, so this exact callback is removed.
  if (_pv->photoBox)
    evas_object_event_callback_del_full(_pv->photoBox, EVAS_CALLBACK_RESIZE, _CLyEditViewImpl::__onAreaResize,
                                        _pv);
}

// ---------------------------------------------------------------- steps

void CLyEditView::_cancel(bool backKey) {
  // Without a cancel handler, neither button nor the back key does anything.
  if (!_pv) return;
  if (!_pv->cancelHandler) {
    LYLOG_E("Need cancel callback");
    return;
  }
  // Copied: the handler may end this view.
  KeyHandler handler = _pv->cancelHandler;
  bool destroy = true;
  app_assist::WViewControllerWeakPtr alive = getWeakPtr();
  handler(&destroy);
  // Only the back key destroys the view here; for the title Cancel, or an Apply that falls
  // through, the handler alone decides.
  if (backKey && destroy && !alive.expired()) this->destroy();
}

void CLyEditView::_apply() {
  if (!_pv) return;
  CLyLogManager::getInstance()->insertLog(LY_LOG_FEATURE_REPLACE_OR_EFFECT, LY_LOG_EXTRA_EFFECT, nullptr);
  // Disabled first, so further taps cannot start a second apply.
  enableApplyButton(false);
  app_assist::WViewControllerWeakPtr alive = getWeakPtr();
  // Ownership moves to the handler only when the subclass's effect succeeds. _pv->bitmap is
  // cleared so the destructor will not delete it.
  if (_pv->applyHandler && _pv->bitmap && _generateEffect(_pv->bitmap)) {
    Bitmap* bitmap = _pv->bitmap;
    _pv->bitmap = nullptr;
    ApplyHandler handler = _pv->applyHandler;
    handler(bitmap);
    // The handler may have ended the view; nothing of it may be touched then.
    if (alive.expired()) return;
  }
  // Whether or not the effect succeeded, the screen closes through the cancel handler.
  _cancel(false);
}

// The base view has no effect, so its Apply always ends in cancel.
bool CLyEditView::_generateEffect(Bitmap*) {
  return false;
}

void CLyEditView::onImageResized() {}

void CLyEditView::processGestureEvent(int, int, void*) {}

void CLyEditView::onEvent(const CLyEvent& event) {
  if (!_pv) return;
  // Rotation goes to the attached controls; closing options goes to a copy of the close handler,
  // which may end the view.
  if (event.type == CLyEvent::WINDOW_ROTATED) {
    _pv->controls.notify(event);
  } else if (event.type == CLyEvent::CLOSE_OPTIONS && _pv->closeHandler) {
    CloseHandler handler = _pv->closeHandler;
    handler(event);
  }
}

// ---------------------------------------------------------------- pixels

unsigned char* CLyEditView::getOriginalBuffer() {
  // The first call copies the preview's pixels and keeps them; later calls return the same copy,
  // with its size kept in originalW and originalH.
  if (!_pv) return nullptr;
  if (_pv->originalBuffer) return _pv->originalBuffer;
  LYLOG_D("Get main buffer first");
  Evas_Object* internal = getInternalImage();
  int w = 0, h = 0;
  getImagePixelSize(&w, &h);
  // Read-only access; the pixels are handed back with data_set on every path that got them.
  void* pixels = internal && w > 0 && h > 0 ? evas_object_image_data_get(internal, EINA_FALSE) : nullptr;
  unsigned char* copy = pixels ? static_cast<unsigned char*>(malloc((size_t)w * h * 4)) : nullptr;
  if (!copy) {
    LYLOG_E("Failed to save image buffer");
    if (pixels) evas_object_image_data_set(internal, pixels);
    return nullptr;
  }
  memcpy(copy, pixels, (size_t)w * h * 4);
  evas_object_image_data_set(internal, pixels);
  _pv->originalBuffer = copy;
  _pv->originalW = w;
  _pv->originalH = h;
  return copy;
}

// Copies the buffer only when its size matches the image's pixel size. Otherwise the image is
// still marked as changed, but its pixels stay as they were.
void CLyEditView::updateImage(const unsigned char* buffer, int w, int h) {
  Evas_Object* internal = getInternalImage();
  int iw = 0, ih = 0;
  getImagePixelSize(&iw, &ih);
  void* pixels = internal && buffer ? evas_object_image_data_get(internal, EINA_TRUE) : nullptr;
  if (!pixels) {
    LYLOG_E("Failed to get image buffer");
    return;
  }
  if (w == iw && h == ih) memcpy(pixels, buffer, (size_t)w * h * 4);
  evas_object_image_data_set(internal, pixels);
  evas_object_image_data_update_add(internal, 0, 0, iw, ih);
}

// ---------------------------------------------------------------- accessors

Evas_Object* CLyEditView::getWindow() const {
  return _pv ? _pv->window : nullptr;
}

Evas_Object* CLyEditView::getParent() const {
  return _pv ? _pv->parent : nullptr;
}

Evas_Object* CLyEditView::getHoverLayout() const {
  return _pv ? _pv->hoverLayout : nullptr;
}

Evas_Object* CLyEditView::getImage() const {
  return _pv ? _pv->image : nullptr;
}

Evas_Object* CLyEditView::getInternalImage() const {
  return _pv && _pv->image ? ie_image_internal_image_get(_pv->image) : nullptr;
}

// Gives 0x0 when no photo is loaded.
void CLyEditView::getImagePixelSize(int* w, int* h) const {
  int iw = 0, ih = 0;
  if (Evas_Object* internal = getInternalImage()) evas_object_image_size_get(internal, &iw, &ih);
  if (w) *w = iw;
  if (h) *h = ih;
}

void CLyEditView::getImageGeometry(int* x, int* y, int* w, int* h) const {
  // The outputs are cleared first, so they are defined even when there is no image.
  if (x) *x = 0;
  if (y) *y = 0;
  if (w) *w = 0;
  if (h) *h = 0;
  if (_pv && _pv->image) ie_image_geometry_get(_pv->image, x, y, w, h);
}

Bitmap* CLyEditView::getBitmap() const {
  return _pv ? _pv->bitmap : nullptr;
}

void CLyEditView::getBitmapSize(int* w, int* h) const {
  if (w) *w = _pv ? _pv->bitmapW : 0;
  if (h) *h = _pv ? _pv->bitmapH : 0;
}

Evas_Object* CLyEditView::getApplyButton() const {
  return _pv ? _pv->applyButton : nullptr;
}

Evas_Object* CLyEditView::getCancelButton() const {
  return _pv ? _pv->cancelButton : nullptr;
}

void CLyEditView::attachControl(app_assist::WViewController* control, const char* part, bool setContent) {
  if (_pv) _pv->controls.attach(_pv->editLayout, control, part, setContent);
}

CLyControlManager::Holder CLyEditView::findControl(const char* part) const {
  return _pv ? _pv->controls.find(part) : CLyControlManager::Holder();
}

// ---------------------------------------------------------------- layout states

namespace {
void emitOn(Evas_Object* layout, const char* signal) {
  if (layout) elm_object_signal_emit(layout, signal, kSourceElm);
}
}  // namespace

// Each show method sends a signal to the edit layout's theme; nothing happens before the layout
// exists.
void CLyEditView::showEffectList(bool show) {
  if (_pv) emitOn(_pv->editLayout, show ? Edit::kGengridShow : Edit::kGengridHide);
}

void CLyEditView::showSlider(bool show) {
  if (_pv) emitOn(_pv->editLayout, show ? Edit::kSliderShow : Edit::kSliderHide);
}

void CLyEditView::showTitle(bool show) {
  if (_pv) emitOn(_pv->editLayout, show ? Edit::kTitleShow : Edit::kTitleHide);
}

// Rotations 0 and 180 count as portrait; any other value is landscape.
bool CLyEditView::isPortrait() {
  const int rotation = CLyAppData::getInstance()->getWindowRotation();
  return rotation == 0 || rotation == 180;
}

void CLyEditView::emitOrientation() {
  if (_pv) emitOn(_pv->editLayout, isPortrait() ? Edit::kOrient0 : Edit::kOrient90);
}

// Does nothing while the apply button is missing.
void CLyEditView::enableApplyButton(bool enable) {
  if (_pv && _pv->applyButton) elm_object_disabled_set(_pv->applyButton, enable ? EINA_FALSE : EINA_TRUE);
}
