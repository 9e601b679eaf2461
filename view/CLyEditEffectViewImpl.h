#pragma once
// The private record of the effect editor, shared by its files:
// CLyEditEffectView.cpp builds the editor, its strip of thumbnails and the
// cell's outline; CLyEditEffectViewStrength.cpp shows the chosen effect and
// sets its strength, and applies it at full size.

#include <Elementary.h>

#include <cstdlib>
#include <functional>

#include "app-assist/WTimer.h"
#include "control/CLyFocusBox.h"
#include "image-editor/IE_Engine.h"
#include "view/CLyEditEffectView.h"

// Pixels of the evas images and bitmaps (B, G, R, A in memory) in the
// engine's terms.
inline IeImageInfo lyEditPixels(unsigned char* pixels, int w, int h) {
  return IeImageInfo{w, h, IE_FORMAT_ARGB8888, pixels};
}

struct _CLyEditEffectViewImpl {
  int thumbnailW = 0;
  int thumbnailH = 0;
  int previewW = 0;
  int previewH = 0;
  int selectedEffect = -1;
  int dragStart = 0;
  int lastPosition = 0;
  int strength = 100;
  unsigned char* thumbnailSource = nullptr;
  unsigned char* effectBuffer = nullptr;  // the preview with the chosen effect at full strength
  Evas_Object* slider = nullptr;
  double sliderValueAtStart = 100.0;
  double lastDragTime = 0.0;
  double dragSpeed = 0.0;
  bool swiping = false;
  Evas_Object* hoverBox = nullptr;
  CLyFocusBox* focusBox = nullptr;
  Evas_Object* stripLayout = nullptr;
  std::function<void(double)> valueHandler;
  std::function<void(double, bool)> dragHandler;
  CLyEditEffectView::ShapeQueryHandler shapeQuery;
  app_assist::WTimerWeakPtr effectIdler;
  app_assist::WTimerWeakPtr fadeAnimator;
  size_t fadeStep = 0;
  app_assist::WTimerWeakPtr rotateIdler;
  app_assist::WTimerWeakPtr bringInTimer;

  ~_CLyEditEffectViewImpl() {
    free(thumbnailSource);
    free(effectBuffer);
    delete focusBox;
  }
};
