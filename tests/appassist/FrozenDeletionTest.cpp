// Objects whose events are frozen (e.g. while another application is being
// launched on top of them) can still be deleted. Everything the framework
// binds to an object's life must notice that deletion all the same.

#include <gtest/gtest.h>

#include "app-assist/IWEvasObject.h"
#include "app-assist/WTimer.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;
using appassist_test::CountingView;
using appassist_test::LifeCounts;

class FrozenDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override { window = appassist_test::makeWindow(); }
  void TearDown() override { window->destroy(); }
  Evas_Object* base() const { return window->getBaseLayout(); }
  Evas_Object* frozenRectangle() const {
    Evas_Object* obj = evas_object_rectangle_add(evas_object_evas_get(base()));
    evas_object_freeze_events_set(obj, EINA_TRUE);
    return obj;
  }
  WWindowController* window = nullptr;
};

TEST_F(FrozenDeletionTest, WeakPointersExpireAndOwnedTimersNeverFire) {
  int fired = 0;
  auto count = [](void* data) { return ++*static_cast<int*>(data), false; };
  // Frozen when deleted, and frozen then thawed (no second deletion hook left).
  for (bool thaw : {false, true}) {
    Evas_Object* owner = frozenRectangle();
    std::weak_ptr<IWEvasObject> weak = wevasobject_get_weak_ptr(owner);
    WTimerWeakPtr timer = WTimer::addTimer(0.01, count, &fired, owner);
    WTimerWeakPtr idler = WTimer::addIdler(count, &fired, owner);
    WTimerWeakPtr job = WTimer::addJob([](void* data) { ++*static_cast<int*>(data); }, &fired, owner);
    if (thaw) evas_object_freeze_events_set(owner, EINA_FALSE);
    evas_object_del(owner);
    EXPECT_TRUE(weak.expired() && timer.expired() && idler.expired() && job.expired()) << thaw;
  }
  pictavo::test::runMainLoop(0.1);
  EXPECT_EQ(fired, 0);
}

// A frozen view ends once: its object deleted, the controller destroyed, or
// its frozen parent deleted.
TEST_F(FrozenDeletionTest, AFrozenViewControllerEndsOnce) {
  LifeCounts counts;
  for (int way = 0; way < 3; ++way) {
    Evas_Object* box = elm_box_add(base());
    auto* view = new CountingView(&counts);
    ASSERT_TRUE(view->create(box, nullptr));
    elm_box_pack_end(box, view->getEvasObj());
    evas_object_freeze_events_set(way == 2 ? box : view->getEvasObj(), EINA_TRUE);
    if (way == 0) evas_object_del(view->getEvasObj());
    if (way == 1) view->destroy();
    evas_object_del(box);
    EXPECT_EQ(counts.destroyed, way + 1);
    EXPECT_EQ(counts.deleted, way + 1);
  }
}
