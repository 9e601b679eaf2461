// The effect editor's effect and strength: the chosen effect shown with a
// short fade-in, blended into the photo at the strength the slider or a
// swipe sets, and applied once to the full photo at Apply.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "codec/Bitmap.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengrid.h"
#include "control/CLyGesture.h"
#include "image-editor/IE_Effects.h"
#include "image-editor/ie_image.h"
#include "platform/core/CLyLog.h"
#include "view/CLyCellEffect.h"
#include "view/CLyEditEffectView.h"
#include "view/CLyEditEffectViewImpl.h"

using namespace LyTheme;

namespace {

// Swipes at least this fast (pixels per second), and the slider, set the
// strength in steps of ten; slower swipes set it to the unit.
constexpr double kFineSwipeSpeed = 40.0;
constexpr double kStillSpeed = 0.001;
// The effect comes in over four frames: effect shares of the photo, in
// percent (39 %, then 57 % and 56 % of what is left, then all).
constexpr int kFadeSteps[] = {39, 74, 88, 100};

}  // namespace

// ---------------------------------------------------------------- choosing an effect

void CLyEditEffectView::_onEffectClicked(int row, Elm_Object_Item* clicked, Elm_Object_Item* previous) {
  LYLOG_D("Item clicked");
  if (CLyGengrid* list = getEffectList()) list->select(clicked, true, true);
  if (clicked == previous) {
    LYLOG_D("Same item");
    return;
  }
  // From an idler: the tap's feedback is drawn before the effect is computed.
  app_assist::WTimer::cancel(_pe->effectIdler);
  _pe->effectIdler = app_assist::WTimer::addIdler(
      [this, row](void*) {
        _applyEffect(row);
        return false;
      },
      nullptr, getEvasObj());
}

// The effect step.
void CLyEditEffectView::_applyEffect(int row) {
  const IeEffect* effect = IE_Engine_Effect_Get(row);
  if (!effect) return;
  Evas_Object* image = getImage();
  if (image && ie_image_preload_pending(image)) {
    // The photo's pixels are still on their way: try again once they are in.
    _pe->effectIdler = app_assist::WTimer::addTimer(
        0.05,
        [this, row](void*) {
          _applyEffect(row);
          return false;
        },
        nullptr, getEvasObj());
    return;
  }
  _pe->selectedEffect = row;
  getImagePixelSize(&_pe->previewW, &_pe->previewH);
  const int w = _pe->previewW, h = _pe->previewH;
  unsigned char* original = getOriginalBuffer();
  if (!original) {
    LYLOG_E("Failed to get original buffer");
    return;
  }
  auto* out = static_cast<unsigned char*>(calloc((size_t)w * h, 4));
  if (!out) {
    LYLOG_E("Output.pbBuf is null Calloc Failed");
    return;
  }
  IeImageInfo src = lyEditPixels(original, w, h);
  IeImageInfo dst = lyEditPixels(out, w, h);
  if (IE_Engine_Apply_Effect(&src, &dst, effect->effectNumber) != IE_ERROR_NONE) {
    LYLOG_E("Failed to apply effect %d", effect->effectNumber);
    free(out);
    return;
  }
  free(_pe->effectBuffer);
  _pe->effectBuffer = out;
  _pe->strength = 100;
  _startFadeIn();
  enableApplyButton(true);
  showSlider(true);
  _createSlider();
  elm_slider_value_set(_pe->slider, _pe->strength);
}

void CLyEditEffectView::_startFadeIn() {
  app_assist::WTimer::cancel(_pe->fadeAnimator);
  _pe->fadeStep = 0;
  _pe->fadeAnimator = app_assist::WTimer::addAnimator(
      [this](void*) {
        const int percent = kFadeSteps[_pe->fadeStep];
        LYLOG_D("alpha: %f", (double)percent);
        _showStrength(percent);
        return ++_pe->fadeStep < sizeof(kFadeSteps) / sizeof(kFadeSteps[0]);
      },
      nullptr, getEvasObj());
  // The first share shows at once.
  _showStrength(kFadeSteps[0]);
  _pe->fadeStep = 1;
}

// Shows the effect blended into the original at `percent`, straight into
// the photo's pixels.
void CLyEditEffectView::_showStrength(int percent) {
  Evas_Object* internal = getInternalImage();
  unsigned char* original = getOriginalBuffer();
  const int w = _pe->previewW, h = _pe->previewH;
  int iw = 0, ih = 0;
  getImagePixelSize(&iw, &ih);
  if (!internal || !original || !_pe->effectBuffer || iw != w || ih != h) return;
  auto* pixels = static_cast<unsigned char*>(evas_object_image_data_get(internal, EINA_TRUE));
  if (!pixels) {
    LYLOG_E("Failed to get image buffer");
    return;
  }
  if (percent >= 100)
    memcpy(pixels, _pe->effectBuffer, (size_t)w * h * 4);
  else if (percent <= 0)
    memcpy(pixels, original, (size_t)w * h * 4);
  else
    IEL_Percent_blending(_pe->effectBuffer, original, pixels, w, h, percent);
  evas_object_image_data_set(internal, pixels);
  evas_object_image_data_update_add(internal, 0, 0, w, h);
}

// ---------------------------------------------------------------- strength

void CLyEditEffectView::_createSlider() {
  if (_pe->slider) return;
  Evas_Object* edit = getEvasObj();
  if (!edit) return;
  Evas_Object* slider = elm_slider_add(edit);
  elm_object_style_set(slider, Style::kSliderExtend);
  elm_slider_min_max_set(slider, 0.0, 100.0);
  elm_slider_indicator_show_set(slider, EINA_TRUE);
  elm_slider_indicator_format_set(slider, "%1.0f");
  evas_object_size_hint_weight_set(slider, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  evas_object_size_hint_align_set(slider, EVAS_HINT_FILL, EVAS_HINT_FILL);
  const bool portrait = isPortrait();
  elm_slider_horizontal_set(slider, portrait ? EINA_TRUE : EINA_FALSE);
  // Standing, the strength grows upwards.
  elm_slider_inverted_set(slider, portrait ? EINA_FALSE : EINA_TRUE);
  elm_object_part_content_set(edit, Edit::kSlider, slider);
  evas_object_smart_callback_add(
      slider, "changed",
      [](void* data, Evas_Object* obj, void*) {
        auto* self = static_cast<CLyEditEffectView*>(data);
        std::function<void(double)> handler = self->_pe->valueHandler;
        if (handler) handler(elm_slider_value_get(obj));
      },
      this);
  evas_object_smart_callback_add(
      slider, "slider,drag,start",
      [](void* data, Evas_Object* obj, void*) {
        auto* self = static_cast<CLyEditEffectView*>(data);
        std::function<void(double, bool)> handler = self->_pe->dragHandler;
        if (handler) handler(elm_slider_value_get(obj), true);
      },
      this);
  evas_object_smart_callback_add(
      slider, "slider,drag,stop",
      [](void* data, Evas_Object* obj, void*) {
        auto* self = static_cast<CLyEditEffectView*>(data);
        std::function<void(double, bool)> handler = self->_pe->dragHandler;
        if (handler) handler(elm_slider_value_get(obj), false);
      },
      this);
  evas_object_show(slider);
  _pe->slider = slider;
}

void CLyEditEffectView::_onSliderValue(double value) {
  _generateEffect(value);
  enableApplyButton(_pe->strength != 0);
}

void CLyEditEffectView::_onSliderDrag(double value, bool dragging) {
  // The strip steps aside while the finger is on the slider.
  showEffectList(!dragging);
  if (dragging) return;
  _generateEffect(value);
  enableApplyButton(_pe->strength != 0);
  // The knob rests on the strength that is shown.
  if (_pe->slider && std::fabs(elm_slider_value_get(_pe->slider) - _pe->strength) >= 0.5)
    elm_slider_value_set(_pe->slider, _pe->strength);
}

// The strength step.
void CLyEditEffectView::_generateEffect(double value) {
  if (!_pe || _pe->selectedEffect < 0 || !_pe->effectBuffer) return;
  int a = (int)std::lround(std::max(0.0, std::min(100.0, value)));
  if (_pe->dragSpeed >= kFineSwipeSpeed || _pe->dragSpeed < kStillSpeed) a -= a % 10;
  if (a == _pe->strength) return;
  LYLOG_D("Prev alpha: %d, alpha: %d", _pe->strength, a);
  _pe->strength = a;
  app_assist::WTimer::cancel(_pe->fadeAnimator);
  _showStrength(a);
}

// A swipe across the photo moves the strength like the slider: the photo's
// width (height, standing) is the whole range. Its speed picks the step.
void CLyEditEffectView::processGestureEvent(int type, int state, void* info) {
  if (!_pe || type != LY_GESTURE_MOMENTUM || !_pe->slider || !info) return;
  const auto* gi = static_cast<const CLyGestureInfo*>(info);
  const bool portrait = isPortrait();
  const int position = portrait ? gi->x : gi->y;
  const double now = ecore_loop_time_get();
  switch (state) {
    case LY_GESTURE_STATE_START: {
      const int start = portrait ? gi->startX : gi->startY;
      LYLOG_D("Move start[%d %d]", gi->startX, gi->startY);
      _pe->dragStart = start;
      _pe->lastPosition = start;
      _pe->sliderValueAtStart = elm_slider_value_get(_pe->slider);
      _pe->lastDragTime = now;
      _pe->dragSpeed = 0.0;
      _pe->swiping = true;
      if (position == start) return;
      break;
    }
    case LY_GESTURE_STATE_MOVE:
      if (!_pe->swiping) return;
      if (now > _pe->lastDragTime) {
        _pe->dragSpeed = std::abs(_pe->lastPosition - position) / (now - _pe->lastDragTime);
        LYLOG_D("velocity[%f/%f]", _pe->dragSpeed, now - _pe->lastDragTime);
        _pe->lastPosition = position;
        _pe->lastDragTime = now;
      }
      break;
    default:
      // The knob rests on the strength the swipe left.
      if (_pe->swiping && std::fabs(elm_slider_value_get(_pe->slider) - _pe->strength) >= 0.5)
        elm_slider_value_set(_pe->slider, _pe->strength);
      _pe->swiping = false;
      _pe->dragStart = _pe->lastPosition = 0;
      _pe->lastDragTime = 0.0;
      _pe->dragSpeed = 0.0;
      return;
  }
  int x = 0, y = 0, w = 0, h = 0;
  getImageGeometry(&x, &y, &w, &h);
  const int extent = portrait ? w : h;
  if (extent <= 0) return;
  // Rightwards, or upwards standing, is stronger.
  const int moved = portrait ? position - _pe->dragStart : _pe->dragStart - position;
  const double value = std::max(0.0, std::min(100.0, _pe->sliderValueAtStart + moved * 100.0 / extent));
  elm_slider_value_set(_pe->slider, value);
  _onSliderValue(value);
}

// At Apply: the effect once on the full-resolution bitmap, blended with it
// at the chosen strength.
bool CLyEditEffectView::_generateEffect(Bitmap* bitmap) {
  const IeEffect* effect = _pe ? IE_Engine_Effect_Get(_pe->selectedEffect) : nullptr;
  if (!effect) {
    LYLOG_E("Invalid index");
    return false;
  }
  return lyApplyCellEffect(bitmap, effect->effectNumber, _pe->strength);
}
