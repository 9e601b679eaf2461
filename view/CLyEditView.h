#pragma once
// The base of the photo editors that open over the collage: a full-screen
// layout with Cancel and Apply in its title, the photo of one cell shown
// large in the image preview object (centred in its area, with a gesture
// layer over it), a control manager of its own for the controls it hosts, and the
// handlers through which the owner learns the outcome.
//
// Building: construct, set the handlers, the bitmap and the file path, then
// prepare(win, parent), then attach the view through the owner's control
// manager (which calls create).

#include <Elementary.h>

#include <functional>
#include <string>

#include "control/CLyControl.h"
#include "manager/CLyControlManager.h"

class Bitmap;
class CLyEvent;
struct _CLyEditViewImpl;

class CLyEditView : public CLyControl {
 public:
  // Back, more and cancel: the view ends itself after the back key unless
  // the handler clears *destroy.
  using KeyHandler = std::function<void(bool* destroy)>;
  // The edited full-resolution bitmap; the receiver owns it from then on.
  using ApplyHandler = std::function<void(Bitmap* bitmap)>;
  using CloseHandler = std::function<void(const CLyEvent& event)>;

  CLyEditView();
  // `owner` is the screen the view edits for (kept, not owned).
  explicit CLyEditView(app_assist::WViewController* owner);
  CLyEditView(const CLyEditView&) = delete;
  CLyEditView& operator=(const CLyEditView&) = delete;

  const char* getClassName() const override { return "CLyEditView"; }

  void setMoreKeyHandler(KeyHandler handler);
  // Runs on Cancel, after Apply and on the back key.
  void setCancelHandler(KeyHandler handler);
  void setApplyHandler(ApplyHandler handler);
  void setCloseHandler(CloseHandler handler);
  // The cell's photo (4-byte B, G, R, A pixels); the view owns it until Apply hands it over.
  void setBitmap(Bitmap* bitmap);
  void setFilePath(const std::string& path);

  // Builds the layout, the title buttons and the photo. False (logged) on a
  // null window or parent, without a usable bitmap, or when a layout file
  // is missing.
  bool prepare(Evas_Object* win, Evas_Object* parent);

  // WINDOW_ROTATED goes on to the view's own controls; CLOSE_OPTIONS runs the close handler.
  void onEvent(const CLyEvent& event) override;

  Evas_Object* getWindow() const;
  Evas_Object* getParent() const;
  Evas_Object* getHoverLayout() const;
  // The preview object and the evas image inside it.
  Evas_Object* getImage() const;
  Evas_Object* getInternalImage() const;
  // The shown pixels' size (the preview size), 0 x 0 without a photo.
  void getImagePixelSize(int* w, int* h) const;
  // Where the photo is shown, in canvas coordinates.
  void getImageGeometry(int* x, int* y, int* w, int* h) const;
  // The bitmap being edited (null once Apply handed it over) and its size
  // (kept after that).
  Bitmap* getBitmap() const;
  void getBitmapSize(int* w, int* h) const;
  Evas_Object* getApplyButton() const;
  Evas_Object* getCancelButton() const;

  // A copy of the shown pixels taken the first time it is asked for, kept
  // for the view's life; null (logged) when there are none.
  unsigned char* getOriginalBuffer();
  // Shows `buffer` (w x h pixels of the preview size) in place of the photo's pixels.
  void updateImage(const unsigned char* buffer, int w, int h);

  void attachControl(app_assist::WViewController* control, const char* part, bool setContent);
  CLyControlManager::Holder findControl(const char* part) const;

  void showEffectList(bool show);
  void showSlider(bool show);
  void showTitle(bool show);
  void emitOrientation();
  void enableApplyButton(bool enable);

 protected:
  ~CLyEditView() override;
  Evas_Object* onCreateView(Evas_Object* parent, void* param) override;
  void onDestroy() override;

  // The photo's shown size or place changed.
  virtual void onImageResized();
  // Applies the edit to the full-resolution bitmap at Apply. False hands
  // nothing over (the view still closes).
  virtual bool _generateEffect(Bitmap* bitmap);
  // Gestures over the photo (types and states of CLyGesture).
  virtual void processGestureEvent(int type, int state, void* info);

  // The cancel step (Cancel): the cancel handler; with `backKey` the view
  // then ends itself unless the handler kept it.
  void _cancel(bool backKey);
  // The apply step (Apply).
  void _apply();
  static bool isPortrait();

 private:
  friend struct _CLyEditViewImpl;
  bool _build();
  void _createTitleButtons();
  bool _createPhoto();

  _CLyEditViewImpl* _pv;
};
