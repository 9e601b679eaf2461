#pragma once
// The effect editor: the photo of one cell with the cell's outline over it,
// a strip of the 19 effects with live thumbnails, and a strength slider.
// Choosing an effect shows it on the photo with a short fade-in; the
// strength (0 to 100 %) blends it with the original, set with the slider or
// by swiping across the photo. Apply hands the full-resolution bitmap back
// with the effect applied once, at its full size.
//
// Built like every edit view (CLyEditView); the owner also answers the
// outline through setShapeQueryHandler.

#include <Elementary.h>

#include <functional>

#include "common/CLyFloatRectangle.h"
#include "common/CLyRectangle.h"
#include "view/CLyEditView.h"

class CLyFocusBox;
class CLyGengrid;
struct _CLyEditEffectViewImpl;

class CLyEditEffectView : public CLyEditView {
 public:
  // The cell being edited: its rectangle on the collage (x, y, w, h in
  // canvas pixels), the part of the photo it shows (x, y, w, h in bitmap
  // pixels) and its corner radius in canvas pixels. False: no outline.
  using ShapeQueryHandler =
      std::function<bool(CLyFloatRectangle& drawRect, CLyRectangle& imageRect, double& radius)>;

  CLyEditEffectView();
  explicit CLyEditEffectView(app_assist::WViewController* owner);
  CLyEditEffectView(const CLyEditEffectView&) = delete;
  CLyEditEffectView& operator=(const CLyEditEffectView&) = delete;

  const char* getClassName() const override { return "CLyEditEffectView"; }

  void setShapeQueryHandler(ShapeQueryHandler handler);

  // WINDOW_ROTATED: the slider and strip turn with the window.
  void onEvent(const CLyEvent& event) override;

  // State for hosts, tests and benchmarks.
  int getSelectedEffect() const;  // row of the effect table, -1 before the first choice
  int getStrength() const;        // percent
  Evas_Object* getSlider() const;
  CLyGengrid* getEffectList() const;
  CLyFocusBox* getFocusBox() const;
  // Thumbnail size (the short side is 162 scaled pixels).
  void getThumbnailSize(int* w, int* h) const;

 protected:
  ~CLyEditEffectView() override;
  void onCreated() override;
  void onImageResized() override;
  bool _generateEffect(Bitmap* bitmap) override;
  void processGestureEvent(int type, int state, void* info) override;

 private:
  friend struct _CLyEditEffectViewImpl;
  using CLyEditView::_generateEffect;
  // The strength step: blends the effect into the original at `value` percent.
  void _generateEffect(double value);
  void _createThumbnailSource();
  void _createEffectList();
  Evas_Object* _createThumbnail(int row, Evas_Object* gengrid);
  void _onEffectClicked(int row, Elm_Object_Item* clicked, Elm_Object_Item* previous);
  void _applyEffect(int row);
  void _startFadeIn();
  void _showStrength(int percent);
  void _createSlider();
  void _onSliderValue(double value);
  void _onSliderDrag(double value, bool dragging);
  void _drawOutline();

  _CLyEditEffectViewImpl* _pe;
};
