// The framework's controllers on a real window: views, their popups and part
// contents, menus, and windows with their base views.
#include <gtest/gtest.h>

#include "app-assist/WDefine.h"
#include "app-assist/WMenuPopupController.h"
#include "app-assist/WPopupController.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;
using appassist_test::CountingView;
using appassist_test::LifeCounts;
using pictavo::test::AssertionFired;

namespace {

// A menu controller that bumps a shared counter in its destructor, so a test can tell when the
// framework has really deleted the menu. The destructor is protected, so outside code cannot
// delete it directly: it ends through destroy() or through the framework.
class TrackedMenu : public WMenuPopupController {
 public:
  explicit TrackedMenu(int* deleted) : mDeleted(deleted) {}

 protected:
  ~TrackedMenu() override { ++*mDeleted; }

 private:
  // Points at the fixture's `deleted` field, which must outlive every menu made with it.
  int* mDeleted;
};

// A window controller that records in LifeCounts each window object it builds, each onDestroy and
// each destructor run, so a test can check that each happens once per controller, whichever way
// the window ends.
class CountingWindow : public WWindowController {
 public:
  CountingWindow(LifeCounts* counts, const char* name) : WWindowController(name), mCounts(counts) {}

 protected:
  ~CountingWindow() override { ++mCounts->deleted; }
  // Counts, then defers to the base class, so the window built is the ordinary one. The count
  // rises only when the base is really asked to build a window: the test below calls create()
  // twice and still expects one per controller.
  Evas_Object* onCreateWin() override {
    ++mCounts->created;
    return WWindowController::onCreateWin();
  }
  // Only counts; the base class onDestroy is not called from here.
  void onDestroy() override { ++mCounts->destroyed; }

 private:
  LifeCounts* mCounts;
};

}  // namespace

// Each test gets a fresh window controller with a base layout from makeWindow, and TearDown ends
// it with destroy(). Views are created on that base layout, which is how they reach their window.
class ViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { window = appassist_test::makeWindow(); }
  void TearDown() override { window->destroy(); }
  Evas_Object* base() const { return window->getBaseLayout(); }
  // Builds a CountingView on the base layout; withParts is passed through to CountingView. A
  // failed create only records a test failure, and the view is returned either way.
  CountingView* created(LifeCounts* counts, bool withParts = false) {
    auto* view = new CountingView(counts, withParts);
    EXPECT_TRUE(view->create(base(), nullptr));
    return view;
  }
  // Builds a TrackedMenu on the window's own object with the given layout, sharing the fixture's
  // counter. The layout may be null, as in the back-key case below.
  TrackedMenu* menu(Evas_Object* layout) {
    auto* m = new TrackedMenu(&deleted);
    EXPECT_TRUE(m->createMenu(window->getEvasObj(), layout));
    return m;
  }
  WWindowController* window = nullptr;
  int deleted = 0;  // menus
};

TEST_F(ViewControllerTest, CreateTwiceMakesOneObjectThatFindsTheWindow) {
  LifeCounts counts;
  CountingView* view = created(&counts);
  Evas_Object* obj = view->getEvasObj();
  // A second create must succeed without building anything: the object pointer is unchanged and
  // counts.created stays 1.
  EXPECT_TRUE(view->create(base(), nullptr));
  EXPECT_EQ(view->getEvasObj(), obj);
  EXPECT_EQ(counts.created, 1);
  EXPECT_EQ(view->getWindowController(), static_cast<IWWindowController*>(window));
  EXPECT_EQ(view->getWindowBaseLayoutEvasObj(), base());
  // fromEvasObj maps the view's object back to its controller.
  EXPECT_EQ(WViewController::fromEvasObj(obj), view);
  view->destroy();
  EXPECT_EQ(std::pair(counts.destroyed, counts.deleted), std::pair(1, 1));
}

// Deleted from outside, destroyed, or deleted with a parent; events frozen or not.
TEST_F(ViewControllerTest, AViewEndsOnceHoweverItGoes) {
  LifeCounts counts;
  // Six rounds: in rounds 0–2 nothing is frozen, and in rounds 3–5 something is. way % 3 picks the
  // ending: 0 deletes the view's object, 1 calls destroy(), 2 leaves it to deleting the box. Round
  // 5 freezes the box rather than the view; for example, round 4 is a frozen view ended by
  // destroy().
  for (int way = 0; way < 6; ++way) {
    Evas_Object* box = elm_box_add(base());
    CountingView* view = created(&counts);
    WViewControllerWeakPtr weak = view->getWeakPtr();
    elm_box_pack_end(box, view->getEvasObj());
    if (way >= 3) evas_object_freeze_events_set(way == 5 ? box : view->getEvasObj(), EINA_TRUE);
    if (way % 3 == 0) evas_object_del(view->getEvasObj());
    if (way % 3 == 1) view->destroy();
    // Deleting the box afterwards must not end the view a second time. counts is shared across
    // rounds, so each counter must rise by exactly one per round.
    evas_object_del(box);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(counts.destroyed, way + 1);
    EXPECT_EQ(counts.deleted, way + 1);
  }
}

TEST_F(ViewControllerTest, UncreatedRefusedAndWindowlessControllers) {
  LifeCounts counts;
  (new CountingView(&counts))->destroy();
  // A controller that was never created can still be destroyed, and onDestroy and the destructor
  // each run once.
  EXPECT_EQ(std::pair(counts.destroyed, counts.deleted), std::pair(1, 1));
  auto* refused = new CountingView(&counts);
  // With failOnCreate set, CountingView's creation fails: create returns false, leaves no object,
  // and counts.created stays 0. destroy() still deletes the controller, which brings deleted to 2.
  refused->failOnCreate = true;
  EXPECT_FALSE(refused->create(base(), nullptr));
  EXPECT_EQ(refused->getEvasObj(), nullptr);
  refused->destroy();
  EXPECT_EQ(std::pair(counts.created, counts.deleted), std::pair(0, 2));
  auto* empty = new WViewController();  // makes no view object
  // A plain WViewController builds no object, so create reports false.
  EXPECT_FALSE(empty->create(base(), nullptr));
  empty->destroy();
  // A window made without a window controller: the view cannot find one.
  // (The half-made controller is left behind: only a programming error gets here.)
  Evas_Object* bare = pictavo::test::createTestWindow(100, 100);
  // The bare window's layout carries no window controller tag, so creation is expected to fire the
  // framework's assertion, which surfaces here as AssertionFired.
  EXPECT_THROW((new CountingView(&counts))->create(bare, nullptr), pictavo::test::AssertionFired);
  evas_object_del(bare);
}

TEST_F(ViewControllerTest, PartContentRoundTripAndRefusals) {
  LifeCounts c1, c2;
  auto* uncreated = new CountingView(&c1, true);
  auto* orphan = new CountingView(&c2);
  // A controller with no object refuses part content. Neither controller takes the other, so each
  // needs its own destroy().
  EXPECT_FALSE(orphan->setPartContent("rect", uncreated));
  orphan->destroy();
  uncreated->destroy();
  CountingView* layout = created(&c1, true);
  auto* child = new CountingView(&c2);
  // The layout is made with parts, so it has a "rect" part. getPartContent then maps that part's
  // object back to the child controller.
  ASSERT_TRUE(layout->setPartContent("rect", child));
  EXPECT_EQ(layout->getPartContent("rect"), child);
  // An unknown part yields null.
  EXPECT_EQ(layout->getPartContent("nothing"), nullptr);
  Evas_Object* plain = evas_object_rectangle_add(evas_object_evas_get(layout->getEvasObj()));
  elm_object_part_content_set(layout->getEvasObj(), "rect", plain);  // replaces (deletes) the child
  // c2 counts the orphan plus the child, so 2 means the child controller ended together with its
  // replaced object.
  EXPECT_EQ(c2.deleted, 2);
  EXPECT_EQ(layout->getPartContent("rect"), nullptr);  // not a view controller
  layout->destroy();
  // c1 counts the uncreated view and the layout.
  EXPECT_EQ(c1.deleted, 2);
}

TEST_F(ViewControllerTest, OnePopupAtATimeOnTheBaseLayoutClosingWithItsView) {
  LifeCounts counts, contentCounts;
  CountingView* view = created(&counts);
  auto* first = new WPopupController();
  auto* content = new CountingView(&contentCounts);
  first->setContentView(content);
  // Attaching shows the popup and creates its content view (contentCounts.created 1). The popup's
  // parent widget is the window's base layout, not the view.
  view->attachPopup(first);
  WViewControllerWeakPtr firstWeak = first->getWeakPtr();
  EXPECT_EQ(elm_object_parent_widget_get(first->getEvasObj()), base());
  EXPECT_EQ(contentCounts.created, 1);
  auto* second = new WPopupController("second", "two");
  // A view holds one popup: attaching the second ends the first together with its content view.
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
  // 2 here means the first popup's content plus the idle popup's content.
  EXPECT_EQ(contentCounts.deleted, 2);
  auto* third = new WPopupController("third", "three");
  view->attachPopup(third);
  WViewControllerWeakPtr thirdWeak = third->getWeakPtr();
  view->destroy();
  EXPECT_TRUE(thirdWeak.expired());
  // Destroying the view also ends the popup still attached. counts covers only the view, so
  // deleted is 1.
  EXPECT_EQ(counts.deleted, 1);
}

TEST_F(ViewControllerTest, PopupButtonsAndBackKey) {
  LifeCounts counts;
  CountingView* view = created(&counts);
  auto* popup = new WPopupController("title", "text");
  Evas_Object* buttons[3] = {nullptr, nullptr, nullptr};
  int keepPressed = 0, closePressed = 0, backs = 0;
  // A handler that sets *destroy to false keeps the popup open after the click. One that leaves it
  // untouched lets the click close the popup, as the "close" button does next.
  EXPECT_TRUE(popup->addButton(
      "keep", [&](bool* destroy) { ++keepPressed, *destroy = false; },
      [&](Evas_Object* b) { buttons[0] = b; }));
  EXPECT_TRUE(popup->addButton(
      "close", [&](bool*) { ++closePressed; }, [&](Evas_Object* b) { buttons[1] = b; }));
  // The third button has no handler, and the popup takes no more than three: the fourth is
  // refused.
  EXPECT_TRUE(popup->addButton("third", nullptr, [&](Evas_Object* b) { buttons[2] = b; }));
  EXPECT_FALSE(popup->addButton("fourth", nullptr));
  EXPECT_EQ(popup->getButtonCount(), 3);
  view->attachPopup(popup);
  WViewControllerWeakPtr weak = popup->getWeakPtr();
  // Each button's object reaches its setup lambda; the test reads it only after attachPopup.
  ASSERT_NE(buttons[0], nullptr);
  // A click is simulated by emitting the "clicked" smart callback on the button directly.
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
  // The back key ended the popup, not the view under it.
  EXPECT_EQ(counts.deleted, 0);
  // A back handler that keeps the popup open.
  auto* sticky = new WPopupController("t", "c");
  sticky->setOnBack([&](bool* destroy) { ++backs, *destroy = false; });
  view->attachPopup(sticky);
  weak = sticky->getWeakPtr();
  appassist_test::pressKey(view->getEvasObj(), "Escape");
  EXPECT_EQ(backs, 1);
  EXPECT_FALSE(weak.expired());
  // Destroying the view also ends the popup its back handler kept open.
  view->destroy();
  EXPECT_TRUE(weak.expired());
}

TEST_F(ViewControllerTest, MenuMisuseIsRefusedAndADeletedLayoutIsNotTouched) {
  auto* early = new TrackedMenu(&deleted);
  // Before createMenu, appending returns null and showing fails; createMenu with a null window is
  // refused.
  EXPECT_EQ(early->appendItem("x", [] {}), nullptr);
  EXPECT_FALSE(early->showMenu());
  EXPECT_FALSE(early->createMenu(nullptr, nullptr));
  early->destroy();
  Evas_Object* layout = elm_layout_add(window->getBaseLayout());
  TrackedMenu* m = menu(layout);
  // The layout is deleted before the menu, which must still end through destroy(); deleted 2
  // counts both menus.
  evas_object_del(layout);
  m->destroy();
  EXPECT_EQ(deleted, 2);
}

TEST_F(ViewControllerTest, MenuOneCurrentMenuThatClosesOnBackAndOnDestroyCurrent) {
  TrackedMenu* first = menu(window->getBaseLayout());
  ASSERT_NE(first->appendItem("First", [] {}), nullptr);
  ASSERT_TRUE(first->showMenu());
  // Only one menu is current at a time, and getCurrentMenu returns the object of the one shown.
  EXPECT_EQ(WMenuPopupController::getCurrentMenu(), first->getEvasObj());
  evas_object_resize(window->getBaseLayout(), 300, 300);  // resized while open
  // This ends the current menu at once, with no main loop run, even after the layout was resized
  // while it was open.
  WMenuPopupController::destroyCurrentMenu();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(WMenuPopupController::getCurrentMenu(), nullptr);
  WMenuPopupController::destroyCurrentMenu();  // none open: nothing happens

  // The menu is built with a null layout; the result of showMenu is ignored.
  menu(nullptr)->showMenu();  // without items it closes at once on back
  appassist_test::pressKey(window->getEvasObj(), "Escape");
  EXPECT_EQ(deleted, 2);

  TrackedMenu* second = menu(window->getBaseLayout());
  second->appendItem("Only", [] {});
  second->showMenu();
  WViewControllerWeakPtr weak = second->getWeakPtr();
  // The loop runs for 0.1 s so the menu finishes appearing before back is pressed.
  pictavo::test::runMainLoop(0.1);
  // Back dismisses; the dismissal animation ends in deletion.
  appassist_test::pressKey(window->getEvasObj(), "Escape");
  // Waits up to 5 s for the dismissal to delete the menu.
  EXPECT_TRUE(pictavo::test::runMainLoopUntil([&] { return weak.expired(); }, 5.0));
  EXPECT_EQ(WMenuPopupController::getCurrentMenu(), nullptr);
}

TEST_F(ViewControllerTest, MenuItemCallbackRunsBeforeTheMenuCloses) {
  TrackedMenu* m = menu(window->getBaseLayout());
  int chosen = 0, deletedWhenChosen = -1;
  Elm_Object_Item* item = m->appendItem("Choose", [&] {
    ++chosen;
    // Recording the counter inside the callback shows the order: 0 here means the menu was still
    // alive when the callback ran.
    deletedWhenChosen = deleted;
  });
  ASSERT_NE(item, nullptr);
  m->showMenu();
  elm_ctxpopup_item_selected_set(item, EINA_TRUE);
  // The result is ignored; a timeout shows up in the expectations below.
  pictavo::test::runMainLoopUntil([&] { return chosen > 0 && deleted > 0; }, 2.0);
  EXPECT_EQ(std::pair(chosen, deletedWhenChosen), std::pair(1, 0));
  EXPECT_EQ(deleted, 1);
}

TEST(WindowController, OneWindowPerControllerEndingOnceWithItsBaseView) {
  pictavo::test::ensureElm();
  LifeCounts counts, viewCounts;
  int backs = 0;
  // Two rounds share the counters: the first ends through destroy(), the second by deleting the
  // window object from outside. Totals of 2 therefore mean once per controller.
  for (bool fromOutside : {false, true}) {
    auto* window = new CountingWindow(&counts, "tagged");
    // The handler counts only calls made for the window's own object.
    window->setOnBackKey([&](Evas_Object* obj, void*) { backs += obj == window->getEvasObj(); });
    ASSERT_TRUE(window->create());
    Evas_Object* win = window->getEvasObj();
    // A second create keeps the same window object and, through CountingWindow, builds no second
    // one.
    ASSERT_TRUE(window->create());
    EXPECT_EQ(window->getEvasObj(), win);
    EXPECT_TRUE(evas_object_visible_get(win));
    EXPECT_STREQ(elm_win_title_get(win), "tagged");
    ASSERT_NE(window->getConformant(), nullptr);
    // The base layout is tagged with its window controller under kBaseLayoutTagKey.
    EXPECT_EQ(evas_object_data_get(window->getBaseLayout(), kBaseLayoutTagKey),
              static_cast<IWWindowController*>(window));
    // Three keys per round: backs reaching 4 over two rounds means two of the three call the
    // handler.
    for (const char* key : {"Escape", "XF86Back", "Return"}) appassist_test::pressKey(win, key);
    // The base view is attached uncreated; viewCounts.deleted reaching 2 shows the window ends its
    // base view either way.
    ASSERT_TRUE(window->attachBaseViewController(new CountingView(&viewCounts)));
    if (fromOutside)
      evas_object_del(win);
    else
      window->destroy();
  }
  EXPECT_EQ((std::vector<int>{counts.created, counts.destroyed, counts.deleted, viewCounts.deleted}),
            (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(backs, 4);
}

TEST(WindowController, TheBaseViewNeedsTheBaseLayoutAndMayBeReplaced) {
  pictavo::test::ensureElm();
  auto* window = new WWindowController("bare");
  // The base-layout hook returns null, so this window has no base layout.
  window->setOnCreateBaseLayout([](Evas_Object*, Evas_Object**) -> Evas_Object* { return nullptr; });
  ASSERT_TRUE(window->create());
  EXPECT_EQ(window->getBaseLayout(), nullptr);
  LifeCounts counts;
  auto* view = new CountingView(&counts);
  // Attaching still succeeds but creates nothing, and detaching hands the view back to the caller,
  // who must destroy it.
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
  // With a base layout, the base view is created and swallowed into the layout's content part.
  EXPECT_EQ(elm_object_part_content_get(window->getBaseLayout(), "elm.swallow.content"), view->getEvasObj());
  view->destroy();
  // A base view destroyed elsewhere is cleared from the window.
  EXPECT_EQ(window->getBaseViewController(), nullptr);
  window->destroyBaseViewController();  // nothing to destroy, no crash
  EXPECT_TRUE(window->attachBaseViewController(new CountingView(&counts)));
  auto* second = new CountingView(&counts);
  // A second base view beside the first asserts, and the rejected view must then be destroyed by
  // hand.
  EXPECT_THROW(window->attachBaseViewController(second), AssertionFired);
  second->destroy();
  window->destroy();
  // Four deleted: the view from the bare window, the destroyed base view, the one ended with the
  // window, and the rejected second one. Only the two attached to a base layout were created.
  EXPECT_EQ(counts.deleted, 4);
  EXPECT_EQ(counts.created, 2);
  // A null window name asserts in the constructor.
  EXPECT_THROW((void)new WWindowController(nullptr), AssertionFired);
}
