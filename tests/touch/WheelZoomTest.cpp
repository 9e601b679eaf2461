// Ctrl + mouse wheel over a cell zooms its photo as a pinch would: fed wheel
// events on the buffer-engine window through the gesture control.

#include <Elementary.h>
#include <gtest/gtest.h>

#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridImpl.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "tests/touch/CollageHost.h"

using pictavo::test::touch::CollageHost;

namespace {

// Turns the wheel by `notches` over (x, y): negative is away from the user
// (zoom in with Ctrl), as X reports button 4.
void wheel(CollageHost& host, int x, int y, int notches, bool ctrl) {
  Evas* evas = evas_object_evas_get(host.grid()->getEvasObj());
  host.move(x, y);
  if (ctrl) evas_key_modifier_on(evas, "Control");
  for (int i = 0; i < std::abs(notches); ++i) {
    evas_event_feed_mouse_wheel(evas, 0, notches < 0 ? -1 : 1, (unsigned int)(ecore_time_get() * 1000),
                                nullptr);
    host.spin(0.01);
  }
  if (ctrl) evas_key_modifier_off(evas, "Control");
  host.spin(0.02);
}

float scaleOf(CollageHost& host, int index) {
  return host.items()->get(index)->getScale();
}

}  // namespace

TEST(WheelZoom, CtrlWheelZoomsOnlyThePhotoUnderThePointerWithinThePinchBounds) {
  CollageHost host;
  ASSERT_TRUE(host.ok());
  const CLyPoint c0 = host.centre(0);
  const CLyRectangle before0 = host.crop(0), before1 = host.crop(1);
  const float rest = scaleOf(host, 0);

  // A plain wheel scrolls nothing here and zooms nothing.
  wheel(host, c0.x, c0.y, -3, false);
  EXPECT_EQ(before0, host.crop(0));
  EXPECT_TRUE(host.changes.empty());

  // Ctrl + wheel away zooms in on the cell under the pointer, and only that one.
  wheel(host, c0.x, c0.y, -2, true);
  const CLyRectangle in = host.crop(0);
  EXPECT_LT(in.w - in.x, before0.w - before0.x);
  EXPECT_GT(scaleOf(host, 0), rest);
  EXPECT_EQ(before1, host.crop(1));
  ASSERT_FALSE(host.changes.empty());
  EXPECT_TRUE(host.changes.back().first);

  // Many notches stop at the pinch's upper bound; the crop stays inside the photo.
  wheel(host, c0.x, c0.y, -60, true);
  EXPECT_LE(scaleOf(host, 0), host.items()->get(0)->getMaxScale() + 1e-3f);
  EXPECT_GT(scaleOf(host, 0), rest);
  const CLyRectangle most = host.crop(0);
  EXPECT_GE(most.x, 0);
  EXPECT_GE(most.y, 0);

  // Towards the user zooms back out, never past the photo filling its cell.
  wheel(host, c0.x, c0.y, 80, true);
  EXPECT_NEAR(rest, scaleOf(host, 0), 0.02f);

  // While a finger is down the wheel leaves the photos alone; beside the collage it does nothing.
  const CLyRectangle settled = host.crop(0);
  host.down(c0.x, c0.y);
  host.spin(0.02);
  Evas* evas = evas_object_evas_get(host.grid()->getEvasObj());
  evas_key_modifier_on(evas, "Control");
  evas_event_feed_mouse_wheel(evas, 0, -1, (unsigned int)(ecore_time_get() * 1000), nullptr);
  evas_key_modifier_off(evas, "Control");
  host.spin(0.02);
  host.up(c0.x, c0.y);
  host.spin(0.05);
  EXPECT_EQ(settled, host.crop(0));
  wheel(host, 5, 5, -3, true);
  EXPECT_EQ(settled, host.crop(0));
  EXPECT_EQ(LY_MULTIGRID_MODE_IDLE, host.grid()->getInteractionMode());
}
