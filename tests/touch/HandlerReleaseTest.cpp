// The release of a handler drag reaches the collage's gesture layer too: the
// next touch is an ordinary one (a long press lifts the photo at once).

#include <Elementary.h>
#include <gtest/gtest.h>

#include "control/CLyFocusBox.h"
#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridImpl.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "tests/support/TestSupport.h"
#include "tests/touch/CollageHost.h"

using pictavo::test::runMainLoopUntil;
using pictavo::test::touch::CollageHost;

TEST(HandlerRelease, TheFirstLongPressAfterADividerDragLiftsThePhoto) {
  CollageHost host;
  ASSERT_TRUE(host.ok());
  ASSERT_TRUE(host.select(0));
  Evas_Object* grip = host.grid()->getFocusBox()->getGrip(0);
  ASSERT_TRUE(grip && evas_object_visible_get(grip));
  int gx = 0, gy = 0, gw = 0, gh = 0;
  evas_object_geometry_get(grip, &gx, &gy, &gw, &gh);
  const int x0 = gx + gw / 2, y0 = gy + gh / 2;
  const float before = host.list()->getItem(0)->x2;
  // A short drag, released on the handler where it ended up.
  host.down(x0, y0);
  host.spin(0.1);
  for (int i = 1; i <= 5; ++i) {
    host.move(x0 + 8 * i, y0);
    host.spin(0.05);
  }
  evas_object_geometry_get(grip, &gx, &gy, &gw, &gh);
  host.up(gx + gw / 2, gy + gh / 2);
  host.spin(0.1);
  ASSERT_GT(host.list()->getItem(0)->x2, before);
  // At once a long press on the selected cell: it lifts the photo.
  const CLyPoint c = host.centre(0);
  host.down(c.x, c.y);
  EXPECT_TRUE(
      runMainLoopUntil([&] { return host.grid()->getInteractionMode() == LY_MULTIGRID_MODE_DRAGGING; }, 3.0));
  host.up(c.x, c.y);
  host.spin(1.3);  // the fly-back
  EXPECT_EQ(LY_MULTIGRID_MODE_IDLE, host.grid()->getInteractionMode());
}
