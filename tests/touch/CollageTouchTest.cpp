// The collage's touch interaction driven through the real path: fed evas
// input on a buffer-engine window, the gesture layer, the gesture control
// and the collage control, with the main loop running between events.

#include <Elementary.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "control/CLyFocusBox.h"
#include "control/CLyGesture.h"
#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridImpl.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "tests/canvas/MultiGridTestPeer.h"
#include "tests/support/TestSupport.h"
#include "tests/touch/CollageHost.h"

using pictavo::test::LogCapture;
using pictavo::test::runMainLoopUntil;
using pictavo::test::touch::CollageHost;
using pictavo::test::touch::HostOptions;
using Pair = std::pair<int, int>;

namespace {

bool anyGripVisible(CLyMultiGrid* grid) {
  CLyFocusBox* box = grid->getFocusBox();
  for (int i = 0; box && i < CLyFocusBox::kGripCount; ++i)
    if (box->getGrip(i) && evas_object_visible_get(box->getGrip(i))) return true;
  return false;
}

// The pixel at window point (x, y) of the image object showing the collage
// canvas: the control's image member placed exactly on the collage area.
uint32_t canvasPixel(CLyMultiGrid* grid, int x, int y) {
  const CLyRectangle* roi = grid->getCollageRect();
  Evas_Object* image = nullptr;
  Eina_List* members = evas_object_smart_members_get(grid->getEvasObj());
  void* data;
  EINA_LIST_FREE(members, data) {
    auto* o = static_cast<Evas_Object*>(data);
    int ox = 0, oy = 0, w = 0, h = 0;
    evas_object_geometry_get(o, &ox, &oy, &w, &h);
    const char* type = evas_object_type_get(o);
    if (!image && type && strcmp(type, "image") == 0 && CLyRectangle(ox, oy, w, h) == *roi) image = o;
  }
  if (!image) {
    ADD_FAILURE() << "no canvas image";
    return 0;
  }
  const int stride = evas_object_image_stride_get(image) / 4;
  auto* px = static_cast<uint32_t*>(evas_object_image_data_get(image, EINA_FALSE));
  const uint32_t v = px[(y - roi->y) * stride + (x - roi->x)];
  evas_object_image_data_set(image, px);
  return v;
}

// Moves the first finger from `a` to `b` in `steps` steps.
void slide(CollageHost& host, CLyPoint a, CLyPoint b, int steps) {
  for (int i = 1; i <= steps; ++i) {
    host.move(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
    host.spin(0.01);
  }
}

bool reaches(CollageHost& host, int mode) {
  return runMainLoopUntil([&] { return host.grid()->getInteractionMode() == mode; }, 3.0);
}

// A long press on the selected cell `from` lifts it; it is dropped on `to`.
void liftAndDrop(CollageHost& host, int from, CLyPoint to, bool clearOnTheWay = false) {
  const CLyPoint p = host.centre(from);
  host.down(p.x, p.y);
  ASSERT_TRUE(reaches(host, LY_MULTIGRID_MODE_DRAGGING));
  if (clearOnTheWay) {
    EXPECT_TRUE(host.grid()->clearSelection());
    EXPECT_EQ(LY_MULTIGRID_MODE_DRAGGING, host.grid()->getInteractionMode());
  }
  slide(host, p, to, 10);
  host.up(to.x, to.y);
}

}  // namespace

TEST(CollageTouch, TapsSelectACellAndShowItsFrameAndHandlers) {
  CollageHost host;
  ASSERT_TRUE(host.ok());
  CLyMultiGrid* grid = host.grid();
  EXPECT_EQ(-1, grid->getCurrentIndex());
  EXPECT_FALSE(anyGripVisible(grid));
  ASSERT_TRUE(host.select(0));
  EXPECT_EQ(1, host.selections);
  EXPECT_EQ((std::vector<std::pair<int, bool>>{{0, false}}), host.mouseDowns);
  EXPECT_TRUE(anyGripVisible(grid));
  const CLyFloatRectangle c = host.cell(0);
  const CLyRectangle& frame = grid->getFocusBox()->getBoxRect();
  EXPECT_EQ(Pair((int)std::floor(c.x1 + 0.01), (int)std::floor(c.x2 + 0.01)), Pair(frame.x, frame.w));
  // A tap on the selected cell selects nothing new and raises no mouse-down;
  // a double tap selects like a tap.
  host.tap(host.centre(0).x, host.centre(0).y);
  host.spin(0.1);
  EXPECT_EQ(1u, host.mouseDowns.size());
  const CLyPoint p = host.centre(1);
  host.tap(p.x, p.y);
  host.tap(p.x, p.y);
  host.spin(0.4);
  EXPECT_EQ(1, grid->getCurrentIndex());
  EXPECT_EQ(2, host.selections);
  // A tap beside the collage reports a press on no cell and keeps the selection.
  host.tap(20, 20);
  host.spin(0.4);
  EXPECT_EQ(std::make_pair(-1, false), host.mouseDowns.back());
  EXPECT_EQ(1, grid->getCurrentIndex());
  // The frame follows the control when it is laid out again.
  evas_object_resize(grid->getEvasObj(), 700, 1200);
  host.spin(0.05);
  int w = 0, h = 0;
  evas_object_geometry_get(grid->getFocusBox()->getImageObject(), nullptr, nullptr, &w, &h);
  EXPECT_EQ(Pair(w, h), Pair(700, 1200));
  EXPECT_TRUE(anyGripVisible(grid));
  EXPECT_TRUE(grid->clearSelection());
  EXPECT_EQ(-1, grid->getCurrentIndex());
  EXPECT_FALSE(anyGripVisible(grid));
  EXPECT_FALSE(grid->clearSelection());
}

TEST(CollageTouch, NoSurfacesOrNoInfoMeansNoInteraction) {
  LogCapture log;
  CollageHost host;
  ASSERT_TRUE(host.ok());
  CLyGestureInfo info;
  info.x = host.centre(0).x;
  info.y = host.centre(0).y;
  // A control whose photos are not drawn yet ignores touches.
  CLyMultiGridDrawRectList list;
  CLyMultiGridSrcItemList items;
  auto* bare = new CLyMultiGrid(&list, &items, 100, 100);
  bare->__processGestureEvent(LY_GESTURE_MOUSE_DOWN, LY_GESTURE_STATE_START, &info);
  EXPECT_TRUE(log.contains("Surfaces are not created yet"));
  EXPECT_EQ(LY_MULTIGRID_MODE_IDLE, bare->getInteractionMode());
  bare->destroy();
  host.grid()->__processGestureEvent(LY_GESTURE_MOUSE_DOWN, LY_GESTURE_STATE_START, nullptr);
  EXPECT_EQ(LY_MULTIGRID_MODE_IDLE, host.grid()->getInteractionMode());
}

// A move within the tolerance stays a press; beyond it the photo follows the
// finger, keeping its crop size, and only the touched cell is redrawn.
TEST(CollageTouch, PanBeyondTheToleranceMovesOnlyTheTouchedCrop) {
  CollageHost host;
  ASSERT_TRUE(host.ok());
  CLyMultiGrid* grid = host.grid();
  const CLyPoint p = host.centre(0), p1 = host.centre(1);
  const CLyRectangle before = host.crop(0);
  const uint32_t other = canvasPixel(grid, p1.x, p1.y);
  host.down(p.x, p.y);
  host.spin(0.02);
  EXPECT_EQ(LY_MULTIGRID_MODE_PRESSED, grid->getInteractionMode());
  slide(host, p, CLyPoint(p.x + 8, p.y), 2);
  EXPECT_EQ(LY_MULTIGRID_MODE_PRESSED, grid->getInteractionMode()) << "8 px stays a press";
  EXPECT_EQ(before, host.crop(0));
  EXPECT_TRUE(host.changes.empty());
  slide(host, p, CLyPoint(p.x + 11, p.y), 1);
  EXPECT_EQ(LY_MULTIGRID_MODE_PANNING, grid->getInteractionMode()) << "11 px pans";
  const CLyRectangle after = host.crop(0);
  EXPECT_LT(after.x, before.x) << "the photo follows the finger to the right";
  EXPECT_EQ(after.w - after.x, before.w - before.x);
  ASSERT_FALSE(host.changes.empty());
  EXPECT_TRUE(host.changes.back().first);
  slide(host, CLyPoint(p.x + 11, p.y), CLyPoint(p.x + 60, p.y + 30), 1);
  EXPECT_LT(host.crop(0).x, after.x);
  host.up(p.x + 60, p.y + 30);
  host.spin(0.05);
  EXPECT_EQ(LY_MULTIGRID_MODE_IDLE, grid->getInteractionMode());
  EXPECT_EQ(-1, grid->getCurrentIndex()) << "a pan selects nothing";
  EXPECT_EQ(other, canvasPixel(grid, p1.x, p1.y));
}

// Both fingers on one cell zoom it; a second finger starting on another cell does nothing.
TEST(CollageTouch, PinchZoomsOnlyWithBothFingersOnTheCell) {
  LogCapture log;
  CollageHost host;
  ASSERT_TRUE(host.ok());
  const CLyPoint c0 = host.centre(0), c1 = host.centre(1);
  const CLyRectangle before0 = host.crop(0), before1 = host.crop(1);
  auto pinch = [&](CLyPoint a, CLyPoint b, int dx, int dy) {
    host.down(a.x, a.y);
    host.spin(0.02);
    host.multiDown(b.x, b.y);
    host.spin(0.02);
    for (int d = 5; d <= 80; d += 5) {
      host.move(a.x - d * dx, a.y - d * dy);
      host.multiMove(b.x + d * dx, b.y + d * dy);
      host.spin(0.01);
    }
    host.multiUp(b.x + 80 * dx, b.y + 80 * dy);
    host.up(a.x - 80 * dx, a.y - 80 * dy);
    host.spin(0.05);
  };
  pinch(c0, c1, 1, 1);
  EXPECT_EQ(before0, host.crop(0));
  EXPECT_EQ(before1, host.crop(1));
  EXPECT_TRUE(log.contains("Different indexs"));
  pinch(CLyPoint(c0.x - 40, c0.y), CLyPoint(c0.x + 40, c0.y), 1, 0);
  const CLyRectangle after = host.crop(0);
  EXPECT_LT(after.w - after.x, before0.w - before0.x) << "fingers apart zoom in: a smaller crop";
  EXPECT_EQ(LY_MULTIGRID_MODE_IDLE, host.grid()->getInteractionMode());
}

TEST(CollageTouch, LongPressLiftsOnlyTheSelectedCellAndADropOnAnotherSwaps) {
  CollageHost host;
  ASSERT_TRUE(host.ok());
  CLyMultiGrid* grid = host.grid();
  const CLyPoint p0 = host.centre(0), p1 = host.centre(1);
  host.down(p0.x, p0.y);  // not selected: stays a press
  host.spin(0.8);
  EXPECT_EQ(LY_MULTIGRID_MODE_PRESSED, grid->getInteractionMode());
  host.up(p0.x, p0.y);
  host.spin(0.05);
  ASSERT_TRUE(host.select(0));
  CLyMultiGridSrcItem *first = host.items()->get(0), *second = host.items()->get(1);
  liftAndDrop(host, 0, p1);
  EXPECT_EQ(LY_MULTIGRID_MODE_DROPPING, grid->getInteractionMode());
  EXPECT_EQ((std::vector<Pair>{{0, 1}}), host.swaps);
  EXPECT_EQ(second, host.items()->get(0));
  EXPECT_EQ(first, host.items()->get(1));
  // The zoom-in right after the swap shows the photo that came into the
  // lifted photo's old cell: the second (green) photo, in cell 0.
  _CLyMultiGridTouchState* touch = CLyMultiGridTestPeer::impl(grid)->touch;
  ASSERT_TRUE(touch && touch->responseImage);
  EXPECT_EQ(0, touch->responseIndex);
  int zw = 0, zh = 0;
  evas_object_image_size_get(touch->responseImage, &zw, &zh);
  const auto* zoom =
      static_cast<const uint8_t*>(evas_object_image_data_get(touch->responseImage, EINA_FALSE));
  ASSERT_TRUE(zoom && zw > 8 && zh > 8);
  long red = 0, green = 0;
  for (int i = 0; i < zw * zh; i += 7) red += zoom[i * 4 + 2], green += zoom[i * 4 + 1];
  EXPECT_GT(green, red * 2) << "the zoom-in shows the photo now in the cell";
  // Taps during the fly-back are ignored.
  const int selections = host.selections;
  host.tap(p0.x, p0.y);
  EXPECT_EQ(LY_MULTIGRID_MODE_DROPPING, grid->getInteractionMode());
  ASSERT_TRUE(reaches(host, LY_MULTIGRID_MODE_IDLE));
  host.spin(0.1);
  EXPECT_EQ(selections, host.selections);
  EXPECT_EQ(1, grid->getCurrentIndex()) << "the dropped photo's cell is selected";
  // Both photos got crops with their new cells' proportions.
  for (int i = 0; i < 2; ++i) {
    const CLyRectangle crop = host.crop(i);
    const CLyFloatRectangle cell = host.cell(i);
    EXPECT_NEAR((double)(crop.w - crop.x) / (crop.h - crop.y), cell.x2 / cell.y2, 0.02) << i;
  }
  // Dropped on its own cell: nothing is swapped and the selection stays.
  liftAndDrop(host, 1, CLyPoint(p1.x + 30, p1.y + 30));
  ASSERT_TRUE(reaches(host, LY_MULTIGRID_MODE_IDLE));
  EXPECT_EQ(1u, host.swaps.size());
  EXPECT_EQ(first, host.items()->get(1));
  EXPECT_EQ(1, grid->getCurrentIndex());
}

TEST(CollageTouch, ClearingTheSelectionDuringADragStillDropsThePhoto) {
  CollageHost host;
  ASSERT_TRUE(host.ok());
  ASSERT_TRUE(host.select(0));
  const CLyPoint p0 = host.centre(0), p1 = host.centre(1);
  liftAndDrop(host, 0, p1, true);
  ASSERT_TRUE(reaches(host, LY_MULTIGRID_MODE_IDLE));
  EXPECT_EQ((std::vector<Pair>{{0, 1}}), host.swaps);
  // Both cells show photos again: nothing is left black.
  EXPECT_NE(0xff000000u, canvasPixel(host.grid(), p0.x, p0.y));
  EXPECT_NE(0xff000000u, canvasPixel(host.grid(), p1.x, p1.y));
}

TEST(CollageTouch, HandlerDragMovesTheDividerButNeverBelowTheMinimum) {
  CollageHost host;
  ASSERT_TRUE(host.ok());
  CLyMultiGrid* grid = host.grid();
  ASSERT_TRUE(host.select(0));
  CLyFocusBox* box = grid->getFocusBox();
  Evas_Object* grip = box->getGrip(0);
  ASSERT_TRUE(grip && evas_object_visible_get(grip));
  int gx = 0, gy = 0, gw = 0, gh = 0;
  evas_object_geometry_get(grip, &gx, &gy, &gw, &gh);
  const int x0 = gx + gw / 2, y0 = gy + gh / 2;
  const float before = host.list()->getItem(0)->x2;
  const int selections = host.selections;
  // Far to the right in slow steps.
  host.down(x0, y0);
  host.spin(0.2);
  for (int i = 1; i <= 14; ++i) {
    host.move(x0 + 60 * i, y0);
    host.spin(0.16);
  }
  host.up(x0 + 60 * 14, y0);
  host.spin(0.05);
  EXPECT_GT(host.list()->getItem(0)->x2, before);
  for (int i = 0; i < host.list()->getCount(); ++i) {
    const CLyFloatRectangle* r = host.list()->getItem(i);
    EXPECT_GE(r->x2 - r->x1, CLyMultiGridDrawRectList::kMinCellSize - 1e-4) << i;
    EXPECT_GE(r->y2 - r->y1, CLyMultiGridDrawRectList::kMinCellSize - 1e-4) << i;
  }
  EXPECT_EQ(0, grid->getCurrentIndex()) << "the handler drag keeps the selection";
  EXPECT_EQ(selections, host.selections);
  EXPECT_EQ(LY_MULTIGRID_MODE_IDLE, grid->getInteractionMode());
  ASSERT_FALSE(host.changes.empty());
  EXPECT_EQ((int)std::floor(host.cell(0).x2 + 0.01), box->getBoxRect().w) << "the frame follows the cell";
  ASSERT_TRUE(host.select(1)) << "the next tap is an ordinary tap again";
}

TEST(CollageTouch, PlaceholderTapAsksForAPictureUnlessDraggedOff) {
  HostOptions options;
  options.singleImage = true;
  options.placeholders = {1};
  CollageHost host(options);
  ASSERT_TRUE(host.ok());
  const CLyPoint p = host.centre(1), q = host.centre(0);
  host.down(p.x, p.y);
  host.spin(0.05);
  EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}}), host.mouseDowns);
  host.up(p.x, p.y);
  host.spin(0.05);
  EXPECT_EQ(1, host.addPictures);
  EXPECT_EQ(-1, host.grid()->getCurrentIndex());
  host.down(p.x, p.y);
  host.spin(0.02);
  slide(host, p, q, 1);
  host.up(q.x, q.y);
  host.spin(0.05);
  EXPECT_EQ(1, host.addPictures);
}

TEST(CollageTouch, SecondPressDropsTheFirstAndReleaseWithoutPressDrawsNothing) {
  HostOptions options;
  options.singleImage = true;
  options.photos = 3;
  options.placeholders = {0, 1, 2};
  CollageHost host(options);
  ASSERT_TRUE(host.ok());
  CLyMultiGrid* grid = host.grid();
  // Away from the icon in the middle of each cell.
  auto probe = [&](int i) {
    const CLyFloatRectangle c = host.cell(i);
    return canvasPixel(grid, (int)(c.x1 + 12), (int)(c.y1 + c.y2 / 2));
  };
  auto send = [&](int type, int i) {
    CLyGestureInfo info;
    info.x = host.centre(i).x;
    info.y = host.centre(i).y;
    grid->__processGestureEvent(type, LY_GESTURE_STATE_START, &info);
  };
  const uint32_t black = 0xff000000u;
  EXPECT_EQ(black, probe(0));
  send(LY_GESTURE_MOUSE_UP, 2);  // never pressed: nothing drawn, no request
  EXPECT_EQ(black, probe(2));
  EXPECT_EQ(0, host.addPictures);
  send(LY_GESTURE_MOUSE_DOWN, 0);
  const uint32_t pressed = probe(0);
  EXPECT_NE(black, pressed) << "the pressed placeholder is tinted";
  send(LY_GESTURE_MOUSE_DOWN, 1);
  EXPECT_NE(black, probe(1));
  // Only the second effect is left: releasing restores cell 1, not cell 0.
  send(LY_GESTURE_MOUSE_UP, 1);
  EXPECT_EQ(black, probe(1));
  EXPECT_EQ(pressed, probe(0)) << "the first effect was dropped, not released";
  send(LY_GESTURE_MOUSE_UP, 0);
  EXPECT_EQ(1, host.addPictures) << "no effect left to release";
}
