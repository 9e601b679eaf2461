/*
 * Tests WTimer's timers, idlers, jobs and animators bound to an owner Evas object, and the weak
 * pointers that wevasobject_get_weak_ptr hands out for such objects. Each test gets a fresh 64×64
 * test window and an owner rectangle on its canvas, and TearDown deletes the window. The tests
 * check that deleting the owner, even with its events frozen, expires every weak pointer and stops
 * every callback; that a callback deleting its own owner or controller runs only once; that
 * repeaters run while they return true; and that cancel ends a timer. runLoopUntil drives the real
 * Ecore main loop because idlers need idle iterations.
 */
#include <gtest/gtest.h>

#include "app-assist/IWEvasObject.h"
#include "app-assist/WTimer.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;
using appassist_test::CountingView;
using appassist_test::LifeCounts;

namespace {

// Idlers only run when the main loop really goes idle, which single
// iterations never do: run the loop itself until `done` or the timeout.
template <typename Pred>
bool runLoopUntil(Pred done, double timeout) {
  // The state lives on this frame. ecore_main_loop_begin returns only after the polling timer has
  // quit the loop and cancelled itself, so the timer never outlives it.
  struct State {
    Pred* done;
    double end;
  } state{&done, ecore_time_get() + timeout};
  // If the predicate already holds, the loop is not started.
  if (done()) return true;
  ecore_timer_add(
      0.005,
      [](void* data) -> Eina_Bool {
        auto* s = static_cast<State*>(data);
        // Polls every 5 ms. For example, with a timeout of 2.0 the loop stops about 2 s after the
        // start even if done never holds.
        if (!(*s->done)() && ecore_time_get() <= s->end) return ECORE_CALLBACK_RENEW;
        ecore_main_loop_quit();
        return ECORE_CALLBACK_CANCEL;
      },
      &state);
  ecore_main_loop_begin();
  // The predicate is checked again after the loop quits, so a timeout returns false.
  return done();
}

void runMainLoop(double seconds) {
  // A predicate that never holds simply runs the loop for the given time.
  runLoopUntil([] { return false; }, seconds);
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win = pictavo::test::createTestWindow(64, 64);
    owner = newOwner();
  }
  void TearDown() override { evas_object_del(win); }
  Evas_Object* newOwner() { return evas_object_rectangle_add(evas_object_evas_get(win)); }
  Evas_Object* win = nullptr;
  Evas_Object* owner = nullptr;
};

}  // namespace

// Also with the owner's events frozen (as while another application is
// launched on top), which holds back its deletion callbacks.
TEST_F(TimerTest, AnOwnerDeletedFirstEndsEveryKindOfTimerAndItsWeakPointers) {
  int fired = 0;
  auto count = [](void* data) { return ++*static_cast<int*>(data), false; };
  // freeze 0 deletes an unfrozen owner, 1 a frozen one, and 2 one frozen and then thawed before
  // deletion.
  for (int freeze = 0; freeze < 3; ++freeze) {
    Evas_Object* o = newOwner();
    evas_object_freeze_events_set(o, freeze > 0);
    std::weak_ptr<IWEvasObject> first = wevasobject_get_weak_ptr(o), second = wevasobject_get_weak_ptr(o);
    // Each call hands out a distinct wrapper, yet both report the same object.
    EXPECT_NE(first.lock(), second.lock());
    EXPECT_EQ(first.lock()->getEvasObj(), o);
    WTimerWeakPtr timer = WTimer::addTimer(0.01, count, &fired, o);
    WTimerWeakPtr idler = WTimer::addIdler(count, &fired, o);
    WTimerWeakPtr job = WTimer::addJob([](void* data) { ++*static_cast<int*>(data); }, &fired, o);
    WTimerWeakPtr animator = WTimer::addAnimator(count, &fired, o);
    if (freeze == 2) evas_object_freeze_events_set(o, EINA_FALSE);
    evas_object_del(o);
    EXPECT_TRUE(first.expired() && second.expired()) << freeze;
    EXPECT_TRUE(timer.expired() && idler.expired() && job.expired() && animator.expired()) << freeze;
  }
  // A null object gives an already expired pointer.
  EXPECT_TRUE(wevasobject_get_weak_ptr(nullptr).expired());
  runMainLoop(0.1);
  // After 0.1 s of loop, nothing bound to the deleted owners has fired.
  EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, ACallbackDeletingItsOwnerOrControllerRunsOnce) {
  int fired = 0;
  WTimerWeakPtr timer = WTimer::addTimer(
      0.0,
      [&](void*) {
        ++fired;
        evas_object_del(owner);
        return true;  // asks to run again after deleting its owner: it must not
      },
      nullptr, owner);
  // The timer expires after its one run even though it returned true.
  EXPECT_TRUE(runLoopUntil([&] { return timer.expired(); }, 2.0));
  WWindowController* window = appassist_test::makeWindow();
  LifeCounts counts;
  auto* view = new CountingView(&counts);
  ASSERT_TRUE(view->create(window->getBaseLayout(), nullptr));
  WTimerWeakPtr idler = WTimer::addIdler(
      [&](void*) {
        ++fired;
        // The idler's owner is the view's object, so destroying the view ends the idler after this
        // single run.
        view->destroy();
        return true;
      },
      nullptr, view->getEvasObj());
  EXPECT_TRUE(runLoopUntil([&] { return idler.expired(); }, 2.0));
  auto* other = new CountingView(&counts);
  ASSERT_TRUE(other->create(window->getBaseLayout(), nullptr));
  WTimerWeakPtr job = WTimer::addJob([&](void*) { other->destroy(); }, nullptr, other->getEvasObj());
  EXPECT_TRUE(runLoopUntil([&] { return job.expired(); }, 2.0));
  runMainLoop(0.02);
  // fired counts only the timer and the idler, since the job does not touch it; both views were
  // destroyed once.
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(counts.destroyed, 2);
  EXPECT_EQ(counts.deleted, 2);
  window->destroy();
}

TEST_F(TimerTest, RepeatersRunWhileTheyAskJobsOnceAndCancelStopsThem) {
  int runs = 0, frames = 0, jobs = 0, ticks = 0, data = 42;
  WTimerWeakPtr idler = WTimer::addIdler(
      [&](void* d) {
        EXPECT_EQ(d, &data);
        // Returns true on runs 1 and 2 and false on run 3, so the idler runs three times; likewise
        // the animator runs twice and the job once.
        return ++runs < 3;
      },
      &data, owner);
  WTimerWeakPtr animator = WTimer::addAnimator([&](void*) { return ++frames < 2; }, nullptr, owner);
  WTimerWeakPtr job = WTimer::addJob([&](void*) { ++jobs; }, nullptr);
  EXPECT_NE(WTimer::getIdlerHandle(idler), nullptr);
  EXPECT_EQ(WTimer::getTimerHandle(idler), nullptr);  // a handle of another kind
  EXPECT_TRUE(runLoopUntil([&] { return idler.expired() && animator.expired() && job.expired(); }, 2.0));
  WTimerWeakPtr timer = WTimer::addTimer(
      0.0, [&](void*) { return ++ticks, true; }, nullptr, owner);
  // The timer is cancelled before the loop runs, so its callback never fires and ticks stays 0.
  WTimer::cancel(timer);
  EXPECT_TRUE(timer.expired());
  WTimer::cancel(timer);  // expired: nothing happens
  runMainLoop(0.03);
  EXPECT_EQ((std::vector<int>{runs, frames, jobs, ticks}), (std::vector<int>{3, 2, 1, 0}));
  evas_object_del(owner);  // no deletion callback of the cancelled timer is left on it
}

TEST_F(TimerTest, ANullOwnerAsserts) {
  // A timer or job with a null owner asserts.
  EXPECT_THROW(WTimer::addTimer(
                   1.0, [](void*) { return false; }, nullptr, nullptr),
               pictavo::test::AssertionFired);
  EXPECT_THROW(WTimer::addJob([](void*) {}, nullptr, nullptr), pictavo::test::AssertionFired);
  // An empty weak pointer yields a null handle.
  EXPECT_EQ(WTimer::getIdlerHandle(WTimerWeakPtr()), nullptr);
}
