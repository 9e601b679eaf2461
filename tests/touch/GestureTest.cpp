// The gesture control's one event stream over a plain target object.

#include <Elementary.h>
#include <gtest/gtest.h>

#include <vector>

#include "app-assist/WWindowController.h"
#include "control/CLyGesture.h"
#include "tests/support/TestSupport.h"
#include "tests/touch/CollageHost.h"

using pictavo::test::runMainLoop;
using pictavo::test::runMainLoopUntil;

namespace {

struct Event {
  int type;
  int state;
  CLyGestureInfo info;
};

class GestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::touch::setUnitScale();
    window = new app_assist::WWindowController("pictavo-gesture-test");
    ASSERT_TRUE(window->create());
    evas_object_resize(window->getEvasObj(), 400, 400);
    target = evas_object_rectangle_add(evas());
    evas_object_resize(target, 400, 400);
    evas_object_show(target);
    gesture = new CLyGesture([this](int type, int state, void* info) {
      events.push_back({type, state, *static_cast<CLyGestureInfo*>(info)});
    });
    gesture->setLongTapTimeout(0.2);
    ASSERT_TRUE(gesture->create(window->getEvasObj(), nullptr));
    gesture->setTarget(target);
    runMainLoop(0.02);
  }
  void TearDown() override { window->destroy(); }

  unsigned int now() const { return (unsigned int)(ecore_time_get() * 1000.0); }
  Evas* evas() const { return evas_object_evas_get(window->getEvasObj()); }
  void down(int x, int y) {
    move(x, y);
    evas_event_feed_mouse_down(evas(), 1, EVAS_BUTTON_NONE, now(), nullptr);
  }
  void move(int x, int y) { evas_event_feed_mouse_move(evas(), x, y, now(), nullptr); }
  void up() { evas_event_feed_mouse_up(evas(), 1, EVAS_BUTTON_NONE, now(), nullptr); }
  // The index of the first (or last) event of a type and state (any state: -1), or -1.
  int indexOf(int type, int state = -1, bool last = false) const {
    int found = -1;
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].type == type && (state < 0 || events[i].state == state) && (found < 0 || last))
        found = (int)i;
    return found;
  }
  const CLyGestureInfo& infoOf(int type, int state, bool last = false) const {
    static CLyGestureInfo none;
    const int i = indexOf(type, state, last);
    return i < 0 ? none : events[i].info;
  }

  app_assist::WWindowController* window = nullptr;
  Evas_Object* target = nullptr;
  CLyGesture* gesture = nullptr;
  std::vector<Event> events;
};

TEST_F(GestureTest, ATapReportsPressReleaseAndTheTapButARestingFingerALongTap) {
  down(100, 120);
  runMainLoop(0.02);
  up();
  ASSERT_TRUE(runMainLoopUntil([&]() { return indexOf(LY_GESTURE_TAP, LY_GESTURE_STATE_END) >= 0; }, 2.0));
  ASSERT_GE(indexOf(LY_GESTURE_MOUSE_DOWN), 0);
  EXPECT_GT(indexOf(LY_GESTURE_MOUSE_UP), indexOf(LY_GESTURE_MOUSE_DOWN));
  EXPECT_EQ(std::pair(100, 120),
            std::pair(infoOf(LY_GESTURE_MOUSE_DOWN, -1).x, infoOf(LY_GESTURE_MOUSE_DOWN, -1).y));
  const CLyGestureInfo& tap = infoOf(LY_GESTURE_TAP, LY_GESTURE_STATE_END);
  EXPECT_EQ(1, tap.fingers);
  EXPECT_NEAR(100, tap.x, 1);
  EXPECT_EQ(-1, indexOf(LY_GESTURE_LONG_TAP, LY_GESTURE_STATE_MOVE));
  events.clear();
  runMainLoop(0.5);  // no double tap with the next press
  events.clear();
  down(200, 200);
  ASSERT_TRUE(
      runMainLoopUntil([&]() { return indexOf(LY_GESTURE_LONG_TAP, LY_GESTURE_STATE_MOVE) >= 0; }, 2.0));
  up();
  runMainLoop(0.05);
  // The long tap runs while the finger is still down.
  EXPECT_LT(indexOf(LY_GESTURE_LONG_TAP, LY_GESTURE_STATE_MOVE), indexOf(LY_GESTURE_MOUSE_UP));
  EXPECT_EQ(200, infoOf(LY_GESTURE_LONG_TAP, LY_GESTURE_STATE_MOVE).x);
}

TEST_F(GestureTest, MovesReportMomentumWithTheCurrentPointEndingBeforeTheRelease) {
  down(50, 50);
  for (int i = 1; i <= 10; ++i) {
    runMainLoop(0.01);
    move(50 + i * 10, 50);
  }
  up();
  runMainLoop(0.05);
  EXPECT_GE(indexOf(LY_GESTURE_MOUSE_MOVE), 0);
  EXPECT_EQ(150, infoOf(LY_GESTURE_MOMENTUM, LY_GESTURE_STATE_MOVE, true).x);
  const int end = indexOf(LY_GESTURE_MOMENTUM, LY_GESTURE_STATE_END);
  ASSERT_GE(end, 0);
  EXPECT_GT(indexOf(LY_GESTURE_MOUSE_UP), end);  // the collage resets last
}

TEST_F(GestureTest, ASecondFingerComesAsMultiEventsAndAZoom) {
  down(150, 200);
  runMainLoop(0.01);
  evas_event_feed_multi_down(evas(), 1, 250, 200, 1, 1, 1, 1, 0, 250, 200, EVAS_BUTTON_NONE, now(), nullptr);
  for (int d = 5; d <= 60; d += 5) {
    runMainLoop(0.01);
    move(150 - d, 200);
    evas_event_feed_multi_move(evas(), 1, 250 + d, 200, 1, 1, 1, 1, 0, 250 + d, 200, now(), nullptr);
  }
  evas_event_feed_multi_up(evas(), 1, 310, 200, 1, 1, 1, 1, 0, 310, 200, EVAS_BUTTON_NONE, now(), nullptr);
  up();
  runMainLoop(0.05);
  const CLyGestureInfo& multiDown = infoOf(LY_GESTURE_MULTI_DOWN, -1);
  EXPECT_EQ(std::pair(1, 250), std::pair(multiDown.device, multiDown.x));
  EXPECT_GE(indexOf(LY_GESTURE_MULTI_MOVE), 0);
  EXPECT_GE(indexOf(LY_GESTURE_MULTI_UP), 0);
  // Fingers 100 px apart moved to 220 px apart.
  EXPECT_GT(infoOf(LY_GESTURE_ZOOM, LY_GESTURE_STATE_MOVE, true).zoom, 1.5);
  // Taps of two fingers belong to the pinch and are not reported.
  for (const Event& e : events)
    if (e.type == LY_GESTURE_TAP || e.type == LY_GESTURE_DOUBLE_TAP) {
      EXPECT_EQ(1, e.info.fingers);
    }
}

TEST_F(GestureTest, ADeletedTargetIsForgottenAndNoHandlerIsNoTrouble) {
  evas_object_del(target);
  EXPECT_EQ(nullptr, gesture->getTarget());
  down(10, 10);
  up();
  runMainLoop(0.05);
  EXPECT_EQ(-1, indexOf(LY_GESTURE_MOUSE_DOWN));
  Evas_Object* other = evas_object_rectangle_add(evas());
  evas_object_resize(other, 100, 100);
  evas_object_show(other);
  gesture->setTarget(other);
  down(20, 20);
  up();
  runMainLoop(0.02);
  EXPECT_GE(indexOf(LY_GESTURE_MOUSE_DOWN), 0);
  events.clear();
  gesture->setHandler(nullptr);
  down(30, 30);
  up();
  runMainLoop(0.3);
  EXPECT_TRUE(events.empty());
}

}  // namespace
