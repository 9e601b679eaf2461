/*
 * Drives WNaviframeController as a window's base view: pushing CountingPage pages, back-key pops
 * that a page or the last-item handler may refuse, popOut, page destruction, and the More key.
 * Each test starts with an empty naviframe attached to a fresh window, and TearDown destroys the
 * window, which ends any page still pushed. Pages record their lifecycle in the fixture's
 * LifeCounts, lower for the bottom page and upper for the others, and in their own counters
 * pushed, popAsked and becameTop. A pop completes only after its transition, so tests run the main
 * loop until a deletion count changes.
 */
#include <gtest/gtest.h>

#include "app-assist/WDefine.h"
#include "app-assist/WNaviframeController.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;
using appassist_test::CountingPage;
using appassist_test::LifeCounts;
using appassist_test::pressKey;
using pictavo::test::runMainLoopUntil;

class NaviframeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = appassist_test::makeWindow();
    naviframe = new WNaviframeController();
    // The naviframe becomes the window's base view before any page is pushed.
    ASSERT_TRUE(window->attachBaseViewController(naviframe));
    // Pops are animated; no test should wait for the full transition.
    elm_config_transition_duration_factor_set(0.01);
  }
  void TearDown() override { window->destroy(); }
  // Two pages pushed, transitions finished (a naviframe does not pop while animating).
  void pushTwo() {
    bottom = new CountingPage(&lower, "bottom");
    top = new CountingPage(&upper, "top");
    ASSERT_TRUE(naviframe->push(bottom));
    ASSERT_TRUE(naviframe->push(top));
    // With the transition factor at 0.01, 0.3 s of loop is enough for both pushes to finish.
    pictavo::test::runMainLoop(0.3);
  }
  void back() { pressKey(naviframe->getEvasObj(), "Escape"); }
  int itemCount() const {
    // elm_naviframe_items_get returns a new list, which is counted and then freed.
    Eina_List* items = elm_naviframe_items_get(naviframe->getEvasObj());
    const int n = static_cast<int>(eina_list_count(items));
    eina_list_free(items);
    return n;
  }
  WWindowController* window = nullptr;
  WNaviframeController* naviframe = nullptr;
  CountingPage *bottom = nullptr, *top = nullptr;
  // Pages still pushed are deleted by TearDown: their counters outlive the body.
  LifeCounts lower, upper;
};

TEST_F(NaviframeTest, PushHandsTheItemToTheHandlerInsteadOfOnPushed) {
  auto* page = new CountingPage(&upper);
  page->setTitle("Title");
  Elm_Object_Item* handed = nullptr;
  // With a pushed handler set, the page's own onPushed count stays 0, and the handler receives the
  // page's naviframe item.
  page->setOnPushed([&](Elm_Object_Item* item) { handed = item; });
  ASSERT_TRUE(naviframe->push(page, "first"));
  EXPECT_EQ(page->pushed, 0);
  EXPECT_EQ(handed, page->getNaviItem());
  EXPECT_EQ(page->getNaviframeController(), naviframe);
  EXPECT_EQ(naviframe->getTopViewController(), page);
  EXPECT_STREQ(elm_object_item_text_get(page->getNaviItem()), "Title");
}

TEST_F(NaviframeTest, BackKeyPopsTheTopUnlessItsOnPopVetoes) {
  pushTwo();
  EXPECT_EQ(bottom->pushed, 1);
  // allowPop false makes the page veto; popAsked counts each time it was asked.
  top->allowPop = false;
  back();
  EXPECT_EQ(top->popAsked, 1);
  EXPECT_EQ(itemCount(), 2);
  EXPECT_EQ(bottom->becameTop, 0);
  top->allowPop = true;
  back();
  EXPECT_EQ(bottom->becameTop, 1);
  // The popped page is deleted only once its transition ends, hence the wait.
  EXPECT_TRUE(runMainLoopUntil([&] { return upper.deleted == 1; }, 5.0));
  EXPECT_EQ(upper.destroyed, 1);
  EXPECT_TRUE(itemCount() == 1 && naviframe->isTop(bottom));
}

TEST_F(NaviframeTest, LastItemPopAsksTheHandler) {
  auto* only = new CountingPage(&lower);
  ASSERT_TRUE(naviframe->push(only));
  pictavo::test::runMainLoop(0.3);
  // With no last-item handler, back on the only page leaves it.
  back();  // no handler: the screen stays
  pictavo::test::runMainLoop(0.05);
  EXPECT_EQ(itemCount(), 1);
  int asked = 0;
  bool answer = false;
  naviframe->setOnLastItemPop([&](bool* popOut) {
    ++asked;
    EXPECT_TRUE(*popOut);  // offered as poppable
    *popOut = answer;
  });
  // The handler answers false, so it is asked once and the item stays.
  back();
  EXPECT_EQ(std::pair(asked, itemCount()), std::pair(1, 1));
  only->allowPop = false;  // a page that refuses to go is not even offered
  // popAsked is 3 after three backs, but the handler is still asked only once: a page that refuses
  // is never offered to it.
  back();
  EXPECT_EQ(std::pair(asked, only->popAsked), std::pair(1, 3));
  only->allowPop = answer = true;
  // Both now agree, so the last item is popped and the naviframe ends up empty.
  back();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(runMainLoopUntil([&] { return lower.deleted == 1; }, 5.0));
  EXPECT_EQ(itemCount(), 0);
}

TEST_F(NaviframeTest, PopOutOfTheTopViewOnlyAndNeverOfAnUnpushedOne) {
  auto* loose = new CountingPage(&upper);
  // A page that was never pushed cannot pop out, and it ends through destroy().
  EXPECT_FALSE(loose->popOut());
  loose->destroy();
  pushTwo();
  // Only the top page may pop out; asking a lower one asserts.
  EXPECT_THROW(bottom->popOut(), pictavo::test::AssertionFired);
  EXPECT_TRUE(top->popOut());
  // upper.deleted reaches 2 because it counts both the loose page and the top page.
  EXPECT_TRUE(runMainLoopUntil([&] { return upper.deleted == 2; }, 5.0));
  EXPECT_TRUE(naviframe->isTop(bottom));
  EXPECT_EQ(bottom->becameTop, 1);
}

TEST_F(NaviframeTest, DestroyingAPageRemovesItsItemAndTheNaviframeEndsEveryPageOnce) {
  pushTwo();
  // Destroying a page removes its item at once, with no loop run.
  top->destroy();
  EXPECT_EQ(upper.deleted, 1);
  EXPECT_EQ(itemCount(), 1);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(naviframe->push(new CountingPage(&upper)));
  WViewControllerWeakPtr weak = naviframe->getWeakPtr();
  // Ending the base view ends the naviframe and every page still pushed: 4 pages in all, namely
  // bottom, top and the two pushed here.
  window->destroyBaseViewController();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(lower.destroyed + upper.destroyed, 4);
  EXPECT_EQ(lower.deleted + upper.deleted, 4);
  EXPECT_EQ(window->getBaseViewController(), nullptr);
}

TEST_F(NaviframeTest, MoreKeyPressesTheTopPagesMoreButtonAndAPlaceholderShowsItsName) {
  auto* page = new CountingPage(&upper);
  ASSERT_TRUE(naviframe->push(page));
  int clicks = 0;
  page->addMoreButton(
      page->getNaviItem(), [](void* data, Evas_Object*, void*) { ++*static_cast<int*>(data); }, &clicks);
  // The Menu key presses the More button of the top page.
  pressKey(naviframe->getEvasObj(), "Menu");
  EXPECT_EQ(clicks, 1);
  // A WContentViewController given only a name shows that name in its "name" part and fills its
  // "rect" part.
  auto* placeholder = new WContentViewController("placeholder");
  ASSERT_TRUE(naviframe->push(placeholder));
  EXPECT_STREQ(elm_object_part_text_get(placeholder->getEvasObj(), "name"), "placeholder");
  EXPECT_NE(elm_object_part_content_get(placeholder->getEvasObj(), "rect"), nullptr);
}
