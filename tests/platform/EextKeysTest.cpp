/*
 * Tests how the eext layer dispatches keys: Escape and XF86Back reach the BACK callback, and Menu
 * the MORE callback, of the most recently registered visible object, while hidden objects and
 * objects under hidden parents are passed over. It also checks that deleted objects, including
 * ones deleted with their events frozen, drop out of dispatch. The record callback appends its
 * data string to gCalls, and press feeds down and up events for each key to the window's canvas,
 * then swaps the calls out, so each check sees only the calls of its own keys.
 */
#include <Elementary.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/efl_extension.h"
#include "tests/support/TestSupport.h"

namespace {

using Calls = std::vector<std::string>;
// Global because the callbacks are plain function pointers and get only their data pointer.
Calls gCalls;

void record(void* data, Evas_Object*, void*) {
  gCalls.push_back(static_cast<const char*>(data));
}

class EextKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    win = pictavo::test::createTestWindow(200, 200);
  }
  void TearDown() override { evas_object_del(win); }
  Evas_Object* box(const char* name, Eext_Callback_Type type = EEXT_CALLBACK_BACK,
                   Evas_Object* parent = nullptr) {
    Evas_Object* b = elm_box_add(parent ? parent : win);
    evas_object_show(b);
    // The name doubles as the callback data, which eext_object_event_callback_del returns.
    eext_object_event_callback_add(b, type, record, (void*)name);
    return b;
  }
  // The calls the keys give, cleared afterwards.
  Calls press(std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      // The key name and the keysym are the same string, with timestamp 0.
      evas_event_feed_key_down(evas_object_evas_get(win), key, key, nullptr, nullptr, 0, nullptr);
      evas_event_feed_key_up(evas_object_evas_get(win), key, key, nullptr, nullptr, 0, nullptr);
    }
    Calls calls;
    // The swap leaves gCalls empty for the next press.
    calls.swap(gCalls);
    return calls;
  }
  Evas_Object* win = nullptr;
};

}  // namespace

TEST_F(EextKeysTest, TheLatestVisibleObjectGetsTheKey) {
  Evas_Object* lower = box("lower");
  Evas_Object* upper = box("upper");
  eext_object_event_callback_add(lower, EEXT_CALLBACK_MORE, record, (void*)"lower-more");
  // Escape and XF86Back both map to BACK and go to "upper"; Menu maps to MORE, registered only on
  // "lower"; "a" maps to nothing.
  EXPECT_EQ(press({"Escape", "XF86Back", "Menu", "a"}), (Calls{"upper", "upper", "lower-more"}));
  evas_object_hide(upper);
  EXPECT_EQ(press({"Escape"}), Calls{"lower"});
  evas_object_show(upper);  // shown again: on top again
  EXPECT_EQ(press({"Escape"}), Calls{"upper"});
  // Removal returns the removed callback's data; a second removal finds nothing and returns null.
  EXPECT_EQ(eext_object_event_callback_del(upper, EEXT_CALLBACK_BACK, record), (void*)"upper");
  EXPECT_EQ(eext_object_event_callback_del(upper, EEXT_CALLBACK_BACK, record), nullptr);
  EXPECT_EQ(press({"Escape"}), Calls{"lower"});
  // A hidden parent hides the object.
  Evas_Object* outer = elm_layout_add(win);
  evas_object_show(outer);
  box("inner", EEXT_CALLBACK_BACK, outer);
  EXPECT_EQ(press({"Escape"}), Calls{"inner"});
  evas_object_hide(outer);
  // "inner" is hidden along with its parent, and "upper" no longer has a BACK callback, so "lower"
  // gets the key.
  EXPECT_EQ(press({"Escape"}), Calls{"lower"});
}

TEST_F(EextKeysTest, CallbackDeletingItsObjectStopsTheRestAndFrozenDeletionsAreForgotten) {
  Evas_Object* lower = box("lower");
  Evas_Object* target = elm_box_add(win);
  evas_object_show(target);
  eext_object_event_callback_add(
      target, EEXT_CALLBACK_BACK,
      [](void*, Evas_Object* obj, void*) {
        gCalls.push_back("deleting");
        evas_object_del(obj);
      },
      nullptr);
  // This callback never runs, because the first one deletes the object.
  eext_object_event_callback_add(target, EEXT_CALLBACK_BACK, record, (void*)"after");
  EXPECT_EQ(press({"Escape"}), Calls{"deleting"});
  EXPECT_EQ(press({"Escape"}), Calls{"lower"});  // nothing of the deleted object is left
  // Evas holds back the DEL callback of an object whose events are frozen;
  // its record must go all the same, or keys keep visiting a dead object.
  Evas_Object* frozen = box("frozen");
  evas_object_freeze_events_set(frozen, EINA_TRUE);
  evas_object_del(frozen);
  EXPECT_EQ(eext_object_event_callback_del(frozen, EEXT_CALLBACK_BACK, record),
            nullptr);  // only the address is compared
  // The frozen box was the latest, yet "lower" gets the key, so its record is gone.
  EXPECT_EQ(press({"Escape"}), Calls{"lower"});
  (void)lower;
}

TEST_F(EextKeysTest, BadArgumentsAreIgnored) {
  eext_object_event_callback_add(nullptr, EEXT_CALLBACK_BACK, record, nullptr);
  box("last", EEXT_CALLBACK_LAST);
  eext_object_event_callback_add(elm_box_add(win), EEXT_CALLBACK_BACK, nullptr, nullptr);
  EXPECT_EQ(eext_object_event_callback_del(nullptr, EEXT_CALLBACK_BACK, record), nullptr);
  // None of the bad registrations receives a key, including the box registered under the LAST
  // type.
  EXPECT_TRUE(press({"Escape"}).empty());
}
