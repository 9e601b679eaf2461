/*
 * Paints a pressed-state highlight over one cell of a Cairo canvas. prepare stores the owner,
 * canvas, cell and corner radius, and turns the theme's press colour into 0–1 floats with a fixed
 * alpha. draw fills the rounded cell, overlays the add-picture icon and refreshes only that cell,
 * and it needs the canvas that prepare stores.
 */
#include "animation/CLyPressAnimation.h"

#include <cstdlib>
#include <string>

#include "common/CLyCairoCanvas.h"
#include "common/CLyUtil.h"
#include "platform/core/CLyLog.h"
#include "platform/core/app_common.h"

namespace {
const char* const kAddPictureIcon = "images/collage_add_picture.png";
const int kPressAlpha = 125;
}  // namespace

int CLyPressAnimation::prepare(Evas_Object* owner, CLyCairoCanvas* canvas, const CLyFloatRectangle& cell,
                               int cornerRadius) {
  if (!owner) {
    LYLOG_E("Invalid view");
    return -1;
  }
  if (!canvas) {
    LYLOG_E("Invalid canvas");
    return -1;
  }
  mOwner = owner;
  mCanvas = canvas;
  mCell = cell;
  mRadius = cornerRadius;
  // A light grey stands in while no colour table is loaded.
  int r = 0x80, g = 0x80, b = 0x80, a = 0xff;
  CLyUtil::getThemeColor(LY_COLOR_PRESS, &r, &g, &b, &a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
  // The fourth value comes from kPressAlpha, not from the theme: 125/255 is about 0.49.
  mPressColor = CLyFloatRectangle(r / 255.0f, g / 255.0f, b / 255.0f, kPressAlpha / 255.0f);
  return 0;
}

void CLyPressAnimation::draw(float factor, bool pressed) {
  if (!mCanvas) {
    LYLOG_E("Invalid canvas");
    return;
  }
  CLyFloatRectangle color(0.0f, 0.0f, 0.0f, 1.0f);
  if (pressed) {
    color = mPressColor;
    // Only y2 of the press colour is scaled by factor; when not pressed the cell is filled with
    // the fixed (0,0,0,1) value, so factor has no effect.
    color.y2 = mPressColor.y2 * factor;
  }
  mCanvas->fillRoundRect(color, mCell, mRadius, mRadius);
  char* res = app_get_resource_path();
  if (!res) {
    LYLOG_E("Invalid res path");
  } else {
    // The path is joined into icon before it is freed, so icon keeps its own copy.
    std::string icon = std::string(res) + kAddPictureIcon;
    free(res);
    mCanvas->drawIcon(icon.c_str(), mCell);
  }
  // The cell is refreshed even when the resource path could not be found and no icon was drawn.
  mCanvas->update(mCell);
}
