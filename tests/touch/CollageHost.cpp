/*
 * Hosts the collage control in a test window for driving it with synthetic input. The constructor
 * builds generated photos and cell rectangles from the style manager, creates the control and a
 * gesture control that forwards every gesture to it, and sets `ok()` only once every step has
 * succeeded. Callbacks from the control are recorded into the public counters and vectors. Input
 * helpers feed evas mouse and multi-touch events stamped with main-loop time, and `spin` lets the
 * main loop process them between steps.
 */
#include "tests/touch/CollageHost.h"

#include <Ecore.h>
#include <Elementary.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app-assist/WWindowController.h"
#include "codec/Bitmap.h"
#include "common/CLyAppData.h"
#include "common/CLyUtil.h"
#include "control/CLyGesture.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "tests/support/TestSupport.h"

namespace pictavo::test::touch {

namespace {

// A photo-like picture: a diagonal gradient in a colour of its own with a
// grid of darker lines, so every crop shows different pixels.
Bitmap* makePhoto(int index, int w, int h) {
  // One BGRA pixel of four bytes per point; the pixels are handed to the bitmap by `adopt` below.
  auto* pixels = static_cast<unsigned char*>(malloc((size_t)w * h * 4));
  const int base[6][3] = {{200, 60, 60},  {60, 180, 70},  {60, 90, 210},
                          {210, 190, 60}, {170, 70, 190}, {60, 190, 190}};
  // Photos past the sixth reuse the colours from the start.
  const int* c = base[index % 6];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = pixels + ((size_t)y * w + x) * 4;
      const int shade = (x + y) * 255 / (w + h), light = (x % 64) < 3 || (y % 64) < 3 ? 0 : 30;
      // The colours are listed as RGB, so `c[2 - k]` stores them reversed into B, G, R order.
      for (int k = 0; k < 3; ++k) p[k] = (unsigned char)std::min(255, c[2 - k] * shade / 255 + light);
      p[3] = 255;
    }
  auto* bitmap = new Bitmap;
  bitmap->adopt(pixels, w, h, BITMAP_FORMAT_BGRA);
  return bitmap;
}

}  // namespace

void setUnitScale() {
  ensureElm();
  CLyAppData::getInstance()->setColorTable();
  elm_app_base_scale_set(1.0);
  elm_config_scale_set(1.0);
}

CollageHost::CollageHost(const HostOptions& options) {
  setUnitScale();
  CLyUtil::initResourceManager();
  CLyMultiGridStyleManager& styles = CLyMultiGridStyleManager::getInstance();
  // The styles are initialized only when none has a layout for this photo count.
  if (styles.getGridLayoutCount(options.photos) <= 0) styles.initialize();
  // Controls find their window through its controller.
  auto* window = new app_assist::WWindowController("pictavo-touch-test");
  // Any early return leaves `mOk` false, so tests check `ok()` first.
  if (!window->create()) return;
  mWin = window->getEvasObj();
  evas_object_resize(mWin, options.width, options.height);
  mList = new CLyMultiGridDrawRectList;
  mItems = new CLyMultiGridSrcItemList;
  const auto& fakes = options.placeholders;
  for (int i = 0; i < options.photos; ++i) {
    const bool placeholder = std::find(fakes.begin(), fakes.end(), i) != fakes.end();
    auto* item = placeholder ? new CLyMultiGridSrcItem(std::string(), true) : new CLyMultiGridSrcItem();
    // Each photo gets its own size, for example photo 1 is 1100 x 950, so crops differ between
    // cells.
    if (!placeholder) item->setBitmap(makePhoto(i, 1200 - i * 100, 900 + i * 50), true);
    mItems->add(item);
  }
  float rects[6][4] = {};
  // One rectangle row per photo, from layout 0 of the style set for this photo count.
  if (!styles.getDrawRects(options.photos, 0, options.layout, rects)) return;
  for (int i = 0; i < options.photos; ++i)
    mList->addItem(new CLyFloatRectangle(rects[i][0], rects[i][1], rects[i][2], rects[i][3]));
  mList->setStyleIndex(options.layout);

  mGrid = new CLyMultiGrid(mList, mItems, options.width, options.height);
  mGrid->setUseGl(false);
  mGrid->setSingleImageMode(options.singleImage);
  mGrid->setMouseDownCallback([this](int i, bool p) { mouseDowns.emplace_back(i, p); });
  mGrid->setSelectionCallback([this]() { ++selections; });
  mGrid->setChangeCallback([this](bool c, bool s) { changes.emplace_back(c, s); });
  mGrid->setAddPictureCallback([this]() { ++addPictures; });
  mGrid->setSwapCallback([this](int a, int b) { swaps.emplace_back(a, b); });
  if (!mGrid->prepare(mWin, mWin) || !mGrid->create(mWin, nullptr)) return;
  Evas_Object* layout = mGrid->getEvasObj();
  evas_object_move(layout, 0, 0);
  evas_object_resize(layout, options.width, options.height);
  evas_object_show(layout);
  mGrid->setLayoutIndex(options.layout);
  mGrid->refresh();

  CLyMultiGrid* grid = mGrid;
  mGesture = new CLyGesture(
      [grid](int type, int state, void* info) { grid->__processGestureEvent(type, state, info); });
  mGesture->setLongTapTimeout(options.longTapSeconds);
  if (!mGesture->create(mWin, nullptr)) return;
  mGesture->setTarget(layout);
  spin(0.05);
  // Change reports raised while the control draws itself during setup are discarded.
  changes.clear();
  mOk = true;
}

CollageHost::~CollageHost() {
  // The controllers go with their objects, which go with the window.
  if (mWin) evas_object_del(mWin);
  // Lets the deletion of the window and its objects run before the lists they used are cleared.
  spin(0.01);
  if (mItems) mItems->clear(true);
  delete mItems;
  if (mList) mList->clear(true);
  delete mList;
}

Evas* CollageHost::evas() const {
  return evas_object_evas_get(mWin);
}
unsigned int CollageHost::now() const {
  // Main-loop time in milliseconds, truncated to fit an unsigned int.
  return (unsigned int)(ecore_time_get() * 1000.0);
}
CLyFloatRectangle CollageHost::cell(int index) const {
  return mList->get(index);
}
CLyPoint CollageHost::centre(int index) const {
  const CLyFloatRectangle r = cell(index);
  // Treats x2 and y2 as the cell's width and height, so a cell (0, 0, 360, 640) has its centre at
  // (180, 320).
  return CLyPoint((int)(r.x1 + r.x2 / 2), (int)(r.y1 + r.y2 / 2));
}
CLyRectangle CollageHost::crop(int index) const {
  CLyMultiGridSrcItem* item = mItems->get(index);
  const CLyRectangle* r = item ? item->getSrcRect() : nullptr;
  // A missing item or crop gives a default rectangle.
  return r ? *r : CLyRectangle();
}

void CollageHost::down(int x, int y) {
  // The pointer is moved first so the press lands at (x, y).
  move(x, y);
  evas_event_feed_mouse_down(evas(), 1, EVAS_BUTTON_NONE, now(), nullptr);
}
void CollageHost::move(int x, int y) {
  evas_event_feed_mouse_move(evas(), x, y, now(), nullptr);
}
void CollageHost::up(int x, int y) {
  move(x, y);
  evas_event_feed_mouse_up(evas(), 1, EVAS_BUTTON_NONE, now(), nullptr);
}
void CollageHost::multiDown(int x, int y) {
  evas_event_feed_multi_down(evas(), 1, x, y, 1, 1, 1, 1, 0, x, y, EVAS_BUTTON_NONE, now(), nullptr);
}
void CollageHost::multiMove(int x, int y) {
  evas_event_feed_multi_move(evas(), 1, x, y, 1, 1, 1, 1, 0, x, y, now(), nullptr);
}
void CollageHost::multiUp(int x, int y) {
  evas_event_feed_multi_up(evas(), 1, x, y, 1, 1, 1, 1, 0, x, y, EVAS_BUTTON_NONE, now(), nullptr);
}

void CollageHost::tap(int x, int y) {
  down(x, y);
  spin(0.02);
  up(x, y);
  spin(0.02);
}

bool CollageHost::select(int index) {
  const int before = selections;
  const CLyPoint p = centre(index);
  tap(p.x, p.y);
  // Succeeds only if the selection callback fires within 2 s and the tapped cell is then the
  // current one.
  return runMainLoopUntil([&]() { return selections > before; }, 2.0) && mGrid->getCurrentIndex() == index;
}

void CollageHost::spin(double seconds) {
  runMainLoop(seconds);
}

}  // namespace pictavo::test::touch
