// The focus box on a real buffer-engine canvas: grips pressed and dragged
// with fed mouse events, the movement filter, the frame pixels.

#include <Elementary.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/CLyFocusBox.h"
#include "tests/support/TestSupport.h"
#include "tests/touch/CollageHost.h"

namespace {

struct Step {
  CLyPoint delta;
  int dot;
};

class FocusBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::touch::setUnitScale();
    win = pictavo::test::createTestWindow(720, 1280);
    parent = elm_box_add(win);
    evas_object_move(parent, 0, 0);
    evas_object_resize(parent, 720, 1280);
    evas_object_show(parent);
    box = std::make_unique<CLyFocusBox>();
    ASSERT_TRUE(box->create(parent, parent));
    box->setMoveCallback([this](const CLyPoint& d, int dot) { steps.push_back({d, dot}); });
    box->setPressCallback([this](bool pressed) { presses.push_back(pressed); });
    box->show(CLyFloatRectangle(100, 200, 200, 200), 0);
    box->showHandlers(
        {CLyFloatPoint(400, 300), CLyFloatPoint(250, 600), CLyFloatPoint(100, 600), CLyFloatPoint(250, 200)});
    pictavo::test::runMainLoop(0.01);
  }
  void TearDown() override {
    box.reset();
    evas_object_del(win);
  }
  void down(int x, int y, unsigned t) {
    move(x, y, t);
    evas_event_feed_mouse_down(evas_object_evas_get(win), 1, EVAS_BUTTON_NONE, t, nullptr);
  }
  void move(int x, int y, unsigned t) {
    evas_event_feed_mouse_move(evas_object_evas_get(win), x, y, t, nullptr);
  }
  void up(unsigned t) {
    evas_event_feed_mouse_up(evas_object_evas_get(win), 1, EVAS_BUTTON_NONE, t, nullptr);
  }
  // The frame image's alpha at (x, y).
  int frameAlpha(int x, int y) {
    Evas_Object* img = box->getImageObject();
    auto* px = static_cast<const uint32_t*>(evas_object_image_data_get(img, EINA_FALSE));
    const uint32_t v = px[y * (evas_object_image_stride_get(img) / 4) + x];
    evas_object_image_data_set(img, (void*)px);
    return v >> 24;
  }

  Evas_Object* win = nullptr;
  Evas_Object* parent = nullptr;
  std::unique_ptr<CLyFocusBox> box;
  std::vector<Step> steps;
  std::vector<bool> presses;
};

TEST(FocusBoxFilter, ThresholdFastEventsAndOddClocks) {
  CLyPoint d, next;
  const CLyPoint last(100, 100);
  auto pass = [&](unsigned lastT, int x, int y, unsigned t) {
    return CLyFocusBox::filterMove(last, lastT, x, y, t, 5, d, next);
  };
  EXPECT_FALSE(pass(0, 104, 104, 1000));  // 4 px on both axes stays below the 5 px threshold
  ASSERT_TRUE(pass(0, 106, 102, 1000));   // only the part across passes; y is kept
  EXPECT_EQ(std::pair(d, next), std::pair(CLyPoint(6, 0), CLyPoint(106, 100)));
  // 50 ms apart: the step must reach 150 / 50 * 5 = 15 px on one axis.
  EXPECT_FALSE(pass(1000, 114, 114, 1050));
  ASSERT_TRUE(pass(1000, 115, 100, 1050));
  EXPECT_EQ(CLyPoint(15, 0), d);
  // Exactly 150 ms apart is slow enough for the plain threshold.
  EXPECT_TRUE(pass(1000, 95, 94, 1150));
  EXPECT_EQ(CLyPoint(-5, -6), d);
  // Two events in the same millisecond neither divide by zero nor pass for a small move.
  EXPECT_FALSE(pass(1000, 120, 100, 1000));
  EXPECT_TRUE(pass(1000, 900, 100, 1000));
  // A clock that wrapped around counts as a long pause, not a fast burst.
  EXPECT_TRUE(pass(4000000000u, 106, 100, 10));
}

TEST_F(FocusBoxTest, EachGripReportsFilteredStepsWithItsDot) {
  // Grip 1 at (250, 600): the filter applies to real drags.
  down(250, 600, 1000);
  ASSERT_EQ(std::vector<bool>{true}, presses);
  EXPECT_TRUE(box->isDragging());
  move(254, 604, 1200);  // 4 px: ignored
  move(256, 602, 1400);  // (6, 2) -> (6, 0)
  move(270, 600, 1450);  // 50 ms after the accepted step 14 px are not enough, 15 are
  move(271, 600, 1450);
  up(1600);
  move(400, 700, 2000);  // after the release: nothing
  ASSERT_EQ(2u, steps.size());
  EXPECT_EQ(std::pair(steps[0].delta, steps[0].dot), std::pair(CLyPoint(6, 0), 1));
  EXPECT_EQ(CLyPoint(15, 0), steps[1].delta);
  EXPECT_EQ((std::vector<bool>{true, false}), presses);
  EXPECT_FALSE(box->isDragging());
  steps.clear();
  const int pos[4][2] = {{400, 300}, {250, 600}, {100, 600}, {250, 200}};
  for (int i = 0; i < 4; ++i) {
    down(pos[i][0], pos[i][1], 3000 + 1000 * i);
    move(pos[i][0] - 10, pos[i][1] + 10, 3500 + 1000 * i);
    up(3500 + 1000 * i);
  }
  ASSERT_EQ(4u, steps.size());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::pair(steps[i].delta, steps[i].dot), std::pair(CLyPoint(-10, 10), i));
}

TEST_F(FocusBoxTest, AFrozenBoxAndTouchesOutsideTheGripsMoveNothing) {
  box->setFrozen(true);
  down(400, 300, 1000);
  move(450, 300, 2000);
  up(2000);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ((std::vector<bool>{true, false}), presses);
  presses.clear();
  box->setFrozen(false);
  down(600, 1000, 3000);  // outside the grips: not a handler at all
  move(650, 1000, 4000);
  up(4000);
  EXPECT_TRUE(presses.empty() && steps.empty());
}

TEST_F(FocusBoxTest, FrameAndGripsAreDrawnAndClearHidesEverything) {
  EXPECT_EQ(CLyRectangle(100, 200, 200, 200), box->getBoxRect());
  EXPECT_NE(0, frameAlpha(100, 300)) << "left edge of the frame";
  EXPECT_NE(0, frameAlpha(200, 400)) << "bottom edge of the frame";
  EXPECT_EQ(0, frameAlpha(200, 300)) << "inside the frame";
  // Touch areas stay invisible although an elementary parent colours its new members.
  int alpha = -1;
  evas_object_color_get(box->getGrip(0), nullptr, nullptr, nullptr, &alpha);
  EXPECT_EQ(0, alpha);
  EXPECT_TRUE(evas_object_visible_get(box->getGrip(0)));
  box->clear();
  EXPECT_EQ(0, frameAlpha(100, 300));
  for (int i = 0; i < CLyFocusBox::kGripCount; ++i) EXPECT_FALSE(evas_object_visible_get(box->getGrip(i)));
  down(400, 300, 1000);  // hidden grips catch nothing
  up(1100);
  EXPECT_TRUE(presses.empty());
  // Fewer positions show fewer handlers; more than four use the first four.
  box->showHandlers({CLyFloatPoint(10, 10)});
  for (int i = 0; i < CLyFocusBox::kGripCount; ++i)
    EXPECT_EQ(i == 0, evas_object_visible_get(box->getGrip(i)));
  box->showHandlers(std::vector<CLyFloatPoint>(6, CLyFloatPoint(20, 20)));
  for (int i = 0; i < CLyFocusBox::kGripCount; ++i) EXPECT_TRUE(evas_object_visible_get(box->getGrip(i)));
  EXPECT_EQ(nullptr, box->getGrip(4));
  EXPECT_EQ(nullptr, box->getGrip(-1));
}

// Evas holds back deletion callbacks of frozen objects; the box must still
// let go of its objects, or it would delete them a second time later.
TEST_F(FocusBoxTest, ParentDeletedBeforeTheBoxFrozenOrNot) {
  for (bool frozen : {false, true}) {
    Evas_Object* p = elm_box_add(win);
    auto b = std::make_unique<CLyFocusBox>();
    ASSERT_TRUE(b->create(p, p));
    b->show(CLyFloatRectangle(100, 200, 200, 200), 0);
    evas_object_freeze_events_set(p, frozen);
    evas_object_freeze_events_set(b->getImageObject(), frozen);
    evas_object_del(p);
    EXPECT_EQ(nullptr, b->getImageObject()) << frozen;
    EXPECT_EQ(nullptr, b->getGrip(0)) << frozen;
    b->show(CLyFloatRectangle(0, 0, 10, 10), 0);  // nothing to draw on, no crash
    b->clear();
  }
}

TEST(FocusBoxCreate, ABoxWithoutObjectsIsHarmless) {
  CLyFocusBox box;
  EXPECT_FALSE(box.create(nullptr, nullptr));
  box.show(CLyFloatRectangle(0, 0, 10, 10), 0);
  box.showHandlers({CLyFloatPoint(1, 1)});
  box.clear();
  box.resize();
  EXPECT_FALSE(box.isDragging());
}

}  // namespace
