/*
 * Exercises WMenuPopupController on a test window: refusals before a menu exists, a menu whose
 * layout is deleted first, the single current menu closed by destroyCurrentMenu or the back key,
 * and when an item's callback runs relative to the menu closing. Each menu is a TrackedMenu whose
 * destructor bumps the fixture's `deleted` counter, and the tests compare that counter to tell
 * when the framework has really deleted a menu. A menu must go through createMenu before items can
 * be appended or it can be shown.
 */
#include <gtest/gtest.h>

#include "app-assist/WMenuPopupController.h"
#include "tests/appassist/AppAssistTestUtil.h"

using namespace app_assist;

namespace {

// The protected destructor means a menu ends only through destroy() or the framework, and each end
// adds one to the shared counter.
class TrackedMenu : public WMenuPopupController {
 public:
  explicit TrackedMenu(int* deleted) : mDeleted(deleted) {}

 protected:
  ~TrackedMenu() override { ++*mDeleted; }

 private:
  int* mDeleted;
};

class MenuPopupTest : public ::testing::Test {
 protected:
  void SetUp() override { window = appassist_test::makeWindow(); }
  void TearDown() override { window->destroy(); }
  // Creates the menu on the window's own object; the layout may be null, as in the back-key case.
  TrackedMenu* menu(Evas_Object* layout) {
    auto* m = new TrackedMenu(&deleted);
    EXPECT_TRUE(m->createMenu(window->getEvasObj(), layout));
    return m;
  }
  WWindowController* window = nullptr;
  int deleted = 0;
};

}  // namespace

TEST_F(MenuPopupTest, MisuseIsRefusedAndADeletedLayoutIsNotTouched) {
  auto* early = new TrackedMenu(&deleted);
  EXPECT_EQ(early->appendItem("x", [] {}), nullptr);
  EXPECT_FALSE(early->showMenu());
  EXPECT_FALSE(early->createMenu(nullptr, nullptr));
  early->destroy();
  Evas_Object* layout = elm_layout_add(window->getBaseLayout());
  TrackedMenu* m = menu(layout);
  evas_object_del(layout);
  m->destroy();
  EXPECT_EQ(deleted, 2);
}

TEST_F(MenuPopupTest, OneCurrentMenuThatClosesOnBackAndOnDestroyCurrent) {
  TrackedMenu* first = menu(window->getBaseLayout());
  ASSERT_NE(first->appendItem("First", [] {}), nullptr);
  ASSERT_TRUE(first->showMenu());
  // The current menu is tracked statically and reported as the shown menu's object.
  EXPECT_EQ(WMenuPopupController::getCurrentMenu(), first->getEvasObj());
  evas_object_resize(window->getBaseLayout(), 300, 300);  // resized while open
  WMenuPopupController::destroyCurrentMenu();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(WMenuPopupController::getCurrentMenu(), nullptr);
  WMenuPopupController::destroyCurrentMenu();  // none open: nothing happens

  // Built without a layout and without items; the result of showMenu is ignored.
  menu(nullptr)->showMenu();  // without items it closes at once on back
  appassist_test::pressKey(window->getEvasObj(), "Escape");
  EXPECT_EQ(deleted, 2);

  TrackedMenu* second = menu(window->getBaseLayout());
  second->appendItem("Only", [] {});
  second->showMenu();
  WViewControllerWeakPtr weak = second->getWeakPtr();
  // Lets the menu finish appearing before back is pressed.
  pictavo::test::runMainLoop(0.1);
  // Back dismisses; the dismissal animation ends in deletion.
  appassist_test::pressKey(window->getEvasObj(), "Escape");
  EXPECT_TRUE(pictavo::test::runMainLoopUntil([&] { return weak.expired(); }, 5.0));
  EXPECT_EQ(WMenuPopupController::getCurrentMenu(), nullptr);
}

TEST_F(MenuPopupTest, ItemCallbackRunsBeforeTheMenuCloses) {
  TrackedMenu* m = menu(window->getBaseLayout());
  int chosen = 0, deletedWhenChosen = -1;
  Elm_Object_Item* item = m->appendItem("Choose", [&] {
    ++chosen;
    deletedWhenChosen = deleted;
  });
  ASSERT_NE(item, nullptr);
  m->showMenu();
  elm_ctxpopup_item_selected_set(item, EINA_TRUE);
  pictavo::test::runMainLoopUntil([&] { return chosen > 0 && deleted > 0; }, 2.0);
  // The counter read inside the callback is 0, so the menu was still alive when its item's
  // callback ran, and only then closed.
  EXPECT_EQ(std::pair(chosen, deletedWhenChosen), std::pair(1, 0));
  EXPECT_EQ(deleted, 1);
}
