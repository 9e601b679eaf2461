/*
 * Tests the window controller's lifecycle. A subclass records in a shared LifeCounts each evas
 * window it builds, each onDestroy call and its own deletion. It ends once through destroy() and
 * once by deleting its evas window from outside, and both paths must also delete the attached base
 * view. The second test covers a window without a base layout, detaching, a base view deleted
 * elsewhere, and a refused second base view.
 */
#include <gtest/gtest.h>

#include "app-assist/WDefine.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;
using appassist_test::CountingView;
using appassist_test::LifeCounts;
using pictavo::test::AssertionFired;

namespace {

class CountingWindow : public WWindowController {
 public:
  CountingWindow(LifeCounts* counts, const char* name) : WWindowController(name), mCounts(counts) {}

 protected:
  // The destructor is protected, so the test never deletes a window itself; only the controller's
  // own teardown reaches this count.
  ~CountingWindow() override { ++mCounts->deleted; }
  Evas_Object* onCreateWin() override {
    ++mCounts->created;
    return WWindowController::onCreateWin();
  }
  void onDestroy() override { ++mCounts->destroyed; }

 private:
  LifeCounts* mCounts;
};

}  // namespace

TEST(WindowController, OneWindowPerControllerEndingOnceWithItsBaseView) {
  pictavo::test::ensureElm();
  LifeCounts counts, viewCounts;
  int backs = 0;
  for (bool fromOutside : {false, true}) {
    auto* window = new CountingWindow(&counts, "tagged");
    // The final 4 means exactly two of the three keys pressed per pass reach this callback with
    // this window's object.
    window->setOnBackKey([&](Evas_Object* obj, void*) { backs += obj == window->getEvasObj(); });
    ASSERT_TRUE(window->create());
    Evas_Object* win = window->getEvasObj();
    // A second create() keeps the first evas window rather than building another.
    ASSERT_TRUE(window->create());
    EXPECT_EQ(window->getEvasObj(), win);
    EXPECT_TRUE(evas_object_visible_get(win));
    EXPECT_STREQ(elm_win_title_get(win), "tagged");
    ASSERT_NE(window->getConformant(), nullptr);
    EXPECT_EQ(evas_object_data_get(window->getBaseLayout(), kBaseLayoutTagKey),
              static_cast<IWWindowController*>(window));
    for (const char* key : {"Escape", "XF86Back", "Return"}) appassist_test::pressKey(win, key);
    ASSERT_TRUE(window->attachBaseViewController(new CountingView(&viewCounts)));
    if (fromOutside)
      evas_object_del(win);
    else
      window->destroy();
  }
  // One of each per pass: the outside deletion must end the controller and its base view just as
  // destroy() does.
  EXPECT_EQ((std::vector<int>{counts.created, counts.destroyed, counts.deleted, viewCounts.deleted}),
            (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(backs, 4);
}

TEST(WindowController, TheBaseViewNeedsTheBaseLayoutAndMayBeReplaced) {
  pictavo::test::ensureElm();
  auto* window = new WWindowController("bare");
  // Returning null leaves the window without a base layout, so the attached view below is never
  // given an evas object.
  window->setOnCreateBaseLayout([](Evas_Object*, Evas_Object**) -> Evas_Object* { return nullptr; });
  ASSERT_TRUE(window->create());
  EXPECT_EQ(window->getBaseLayout(), nullptr);
  LifeCounts counts;
  auto* view = new CountingView(&counts);
  EXPECT_TRUE(window->attachBaseViewController(view));
  EXPECT_EQ(view->getEvasObj(), nullptr);
  EXPECT_EQ(window->detachBaseViewController(), view);
  view->destroy();
  window->destroy();

  // With a base layout: a base view deleted elsewhere is forgotten, and a
  // new one may be attached, but never a second one beside it.
  window = appassist_test::makeWindow();
  view = new CountingView(&counts);
  ASSERT_TRUE(window->attachBaseViewController(view));
  EXPECT_EQ(elm_object_part_content_get(window->getBaseLayout(), "elm.swallow.content"), view->getEvasObj());
  view->destroy();
  EXPECT_EQ(window->getBaseViewController(), nullptr);
  window->destroyBaseViewController();  // nothing to destroy, no crash
  EXPECT_TRUE(window->attachBaseViewController(new CountingView(&counts)));
  auto* second = new CountingView(&counts);
  EXPECT_THROW(window->attachBaseViewController(second), AssertionFired);
  second->destroy();
  window->destroy();
  // Four views end: the detached one, the one deleted elsewhere, the one destroyed with the
  // window, and the refused second.
  EXPECT_EQ(counts.deleted, 4);
  EXPECT_EQ(counts.created, 2);
  EXPECT_THROW((void)new WWindowController(nullptr), AssertionFired);
}
