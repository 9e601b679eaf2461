/*
 * Tests WViewController's lifecycle, part contents and popups with CountingView, which records its
 * creation, onDestroy and destructor in a LifeCounts, on a fresh window from makeWindow in each
 * test. Views are created on the window's base layout, through which they find their window
 * controller, and TearDown destroys the window. The tests check that a view ends exactly once
 * however it goes; that creation may be refused; that a layout's part may hold a child controller,
 * which ends when its object is replaced; and that a view holds at most one popup, whose buttons
 * and back key may close it or keep it open.
 */
#include <gtest/gtest.h>

#include "app-assist/WDefine.h"
#include "app-assist/WPopupController.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;
using appassist_test::CountingView;
using appassist_test::LifeCounts;

class ViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { window = appassist_test::makeWindow(); }
  void TearDown() override { window->destroy(); }
  Evas_Object* base() const { return window->getBaseLayout(); }
  // Builds a view on the base layout; withParts gives CountingView its parts. A failed create only
  // records a failure, and the view is returned regardless.
  CountingView* created(LifeCounts* counts, bool withParts = false) {
    auto* view = new CountingView(counts, withParts);
    EXPECT_TRUE(view->create(base(), nullptr));
    return view;
  }
  WWindowController* window = nullptr;
};

TEST_F(ViewControllerTest, CreateTwiceMakesOneObjectThatFindsTheWindow) {
  LifeCounts counts;
  CountingView* view = created(&counts);
  Evas_Object* obj = view->getEvasObj();
  // Creating again must keep the same object and must not run creation a second time.
  EXPECT_TRUE(view->create(base(), nullptr));
  EXPECT_EQ(view->getEvasObj(), obj);
  EXPECT_EQ(counts.created, 1);
  // The view finds the fixture's window controller and its base layout.
  EXPECT_EQ(view->getWindowController(), static_cast<IWWindowController*>(window));
  EXPECT_EQ(view->getWindowBaseLayoutEvasObj(), base());
  EXPECT_EQ(WViewController::fromEvasObj(obj), view);
  view->destroy();
  EXPECT_EQ(std::pair(counts.destroyed, counts.deleted), std::pair(1, 1));
}

// Deleted from outside, destroyed, or deleted with a parent; events frozen or not.
TEST_F(ViewControllerTest, AViewEndsOnceHoweverItGoes) {
  LifeCounts counts;
  // Rounds 3–5 freeze events; way % 3 picks the ending: deleting the object, destroy(), or only
  // the box deletion. Round 5 freezes the box rather than the view; round 3, for example, deletes
  // a frozen view's object.
  for (int way = 0; way < 6; ++way) {
    Evas_Object* box = elm_box_add(base());
    CountingView* view = created(&counts);
    WViewControllerWeakPtr weak = view->getWeakPtr();
    elm_box_pack_end(box, view->getEvasObj());
    if (way >= 3) evas_object_freeze_events_set(way == 5 ? box : view->getEvasObj(), EINA_TRUE);
    if (way % 3 == 0) evas_object_del(view->getEvasObj());
    if (way % 3 == 1) view->destroy();
    // The later box deletion must not end the view again; the counters, shared across rounds, must
    // rise by exactly one per round.
    evas_object_del(box);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(counts.destroyed, way + 1);
    EXPECT_EQ(counts.deleted, way + 1);
  }
}

TEST_F(ViewControllerTest, UncreatedRefusedAndWindowlessControllers) {
  LifeCounts counts;
  (new CountingView(&counts))->destroy();
  // An uncreated controller can still be destroyed, and it ends once.
  EXPECT_EQ(std::pair(counts.destroyed, counts.deleted), std::pair(1, 1));
  auto* refused = new CountingView(&counts);
  // failOnCreate makes creation fail: no object, and counts.created stays 0, while destroy() still
  // deletes the controller.
  refused->failOnCreate = true;
  EXPECT_FALSE(refused->create(base(), nullptr));
  EXPECT_EQ(refused->getEvasObj(), nullptr);
  refused->destroy();
  EXPECT_EQ(std::pair(counts.created, counts.deleted), std::pair(0, 2));
  auto* empty = new WViewController();  // makes no view object
  // With no object built, create reports false.
  EXPECT_FALSE(empty->create(base(), nullptr));
  empty->destroy();
  // A window made without a window controller: the view cannot find one.
  // (The half-made controller is left behind: only a programming error gets here.)
  Evas_Object* bare = pictavo::test::createTestWindow(100, 100);
  // The bare window has no tagged base layout, so creation is expected to fire the framework's
  // assertion, seen here as AssertionFired.
  EXPECT_THROW((new CountingView(&counts))->create(bare, nullptr), pictavo::test::AssertionFired);
  evas_object_del(bare);
}

TEST_F(ViewControllerTest, PartContentRoundTripAndRefusals) {
  LifeCounts c1, c2;
  auto* uncreated = new CountingView(&c1, true);
  auto* orphan = new CountingView(&c2);
  // A controller with no object refuses part content; each controller is then destroyed on its
  // own.
  EXPECT_FALSE(orphan->setPartContent("rect", uncreated));
  orphan->destroy();
  uncreated->destroy();
  CountingView* layout = created(&c1, true);
  auto* child = new CountingView(&c2);
  // The layout has a "rect" part because it was made with parts; getPartContent maps the part's
  // object back to the child.
  ASSERT_TRUE(layout->setPartContent("rect", child));
  EXPECT_EQ(layout->getPartContent("rect"), child);
  // An unknown part gives null.
  EXPECT_EQ(layout->getPartContent("nothing"), nullptr);
  Evas_Object* plain = evas_object_rectangle_add(evas_object_evas_get(layout->getEvasObj()));
  elm_object_part_content_set(layout->getEvasObj(), "rect", plain);  // replaces (deletes) the child
  // c2 holds the orphan and the child, so 2 means the replaced child controller ended with its
  // object.
  EXPECT_EQ(c2.deleted, 2);
  EXPECT_EQ(layout->getPartContent("rect"), nullptr);  // not a view controller
  layout->destroy();
  // c1 holds the uncreated view and the layout.
  EXPECT_EQ(c1.deleted, 2);
}

TEST_F(ViewControllerTest, OnePopupAtATimeOnTheBaseLayoutClosingWithItsView) {
  LifeCounts counts, contentCounts;
  CountingView* view = created(&counts);
  auto* first = new WPopupController();
  auto* content = new CountingView(&contentCounts);
  first->setContentView(content);
  view->attachPopup(first);
  WViewControllerWeakPtr firstWeak = first->getWeakPtr();
  // The popup sits on the window's base layout, not on the view, and attaching created its content
  // view.
  EXPECT_EQ(elm_object_parent_widget_get(first->getEvasObj()), base());
  EXPECT_EQ(contentCounts.created, 1);
  auto* second = new WPopupController("second", "two");
  // Attaching a second popup ends the first and its content view.
  view->attachPopup(second);
  WViewControllerWeakPtr secondWeak = second->getWeakPtr();
  EXPECT_TRUE(firstWeak.expired());
  EXPECT_EQ(contentCounts.deleted, 1);
  view->destroyPopup();
  EXPECT_TRUE(secondWeak.expired());
  view->destroyPopup();  // nothing left: no effect
  // Never shown: the content view is freed with the popup.
  auto* idle = new WPopupController();
  idle->setContentView(new CountingView(&contentCounts));
  idle->destroy();
  // Counts the first popup's content and the idle popup's content.
  EXPECT_EQ(contentCounts.deleted, 2);
  auto* third = new WPopupController("third", "three");
  view->attachPopup(third);
  WViewControllerWeakPtr thirdWeak = third->getWeakPtr();
  // The view's destruction takes its attached popup with it, and deleted counts only the view.
  view->destroy();
  EXPECT_TRUE(thirdWeak.expired());
  EXPECT_EQ(counts.deleted, 1);
}

TEST_F(ViewControllerTest, PopupButtonsAndBackKey) {
  LifeCounts counts;
  CountingView* view = created(&counts);
  auto* popup = new WPopupController("title", "text");
  Evas_Object* buttons[3] = {nullptr, nullptr, nullptr};
  int keepPressed = 0, closePressed = 0, backs = 0;
  // Setting *destroy to false keeps the popup after the click; the "close" handler leaves it
  // alone, so its click closes the popup.
  EXPECT_TRUE(popup->addButton(
      "keep", [&](bool* destroy) { ++keepPressed, *destroy = false; },
      [&](Evas_Object* b) { buttons[0] = b; }));
  EXPECT_TRUE(popup->addButton(
      "close", [&](bool*) { ++closePressed; }, [&](Evas_Object* b) { buttons[1] = b; }));
  // A button may have no handler, and at most three are accepted: the fourth is refused.
  EXPECT_TRUE(popup->addButton("third", nullptr, [&](Evas_Object* b) { buttons[2] = b; }));
  EXPECT_FALSE(popup->addButton("fourth", nullptr));
  EXPECT_EQ(popup->getButtonCount(), 3);
  view->attachPopup(popup);
  WViewControllerWeakPtr weak = popup->getWeakPtr();
  // The setup lambdas have received the button objects by the time the popup is attached.
  ASSERT_NE(buttons[0], nullptr);
  // Clicks are simulated by emitting "clicked" directly on the button.
  evas_object_smart_callback_call(buttons[0], "clicked", nullptr);
  EXPECT_FALSE(weak.expired());
  evas_object_smart_callback_call(buttons[1], "clicked", nullptr);
  EXPECT_EQ(std::pair(keepPressed, closePressed), std::pair(1, 1));
  EXPECT_TRUE(weak.expired());
  // Back on a popup without a back handler closes only the popup.
  auto* plain = new WPopupController("t", "c");
  view->attachPopup(plain);
  weak = plain->getWeakPtr();
  appassist_test::pressKey(view->getEvasObj(), "Escape");
  EXPECT_TRUE(weak.expired());
  // The back key ended only the popup; the view is still alive.
  EXPECT_EQ(counts.deleted, 0);
  // A back handler that keeps the popup open.
  auto* sticky = new WPopupController("t", "c");
  sticky->setOnBack([&](bool* destroy) { ++backs, *destroy = false; });
  view->attachPopup(sticky);
  weak = sticky->getWeakPtr();
  appassist_test::pressKey(view->getEvasObj(), "Escape");
  EXPECT_EQ(backs, 1);
  EXPECT_FALSE(weak.expired());
  // Destroying the view also ends the popup that its back handler kept open.
  view->destroy();
  EXPECT_TRUE(weak.expired());
}
