#pragma once
// A screen for the control tests: a real window controller on the buffer
// engine with the theme extension (and the test-only item styles), a host
// layout with one swallow part, a control manager, fed touch and keys, and
// a log of the signals gengrid items receive.

#include <Elementary.h>

#include <functional>
#include <string>
#include <vector>

#include "app-assist/WWindowController.h"
#include "manager/CLyControlManager.h"

namespace controls_test {

// Test-only item styles (tests/controls/data/ControlsTestTheme.edc).
constexpr const char* kTestStyle = "pictavo_test/item";
constexpr const char* kTestStyleLand = "pictavo_test/item_land";
// The host layout's swallow part.
constexpr const char* kPart = "elm.swallow.content";

class ControlsHost {
 public:
  explicit ControlsHost(int width = 720, int height = 1280);
  ~ControlsHost();
  ControlsHost(const ControlsHost&) = delete;
  ControlsHost& operator=(const ControlsHost&) = delete;

  Evas_Object* win() const;
  Evas* evas() const;
  // The layout the controls are attached to, at kPart.
  Evas_Object* layout() const { return mLayout; }
  CLyControlManager& manager() { return mManager; }

  // Lets layouts, item realisation and queued edje signals happen.
  void settle();
  // Runs first in every settle (before queued edje signals are delivered).
  void setSettleHook(std::function<void()> hook) { mSettleHook = std::move(hook); }
  // Rotates the window and tells the controls, as the main view does.
  void rotate(int angle);

  void press(int x, int y);
  void move(int x, int y);
  void release(int x, int y);
  void click(int x, int y);
  void pressKey(const char* key);

 private:
  app_assist::WWindowController* mWindow = nullptr;
  Evas_Object* mLayout = nullptr;
  CLyControlManager mManager;
  unsigned int mTime = 1000;
  std::function<void()> mSettleHook;
};

// Centre of a gengrid item on the canvas (a zero point when it is not shown).
void itemCentre(Elm_Object_Item* item, int* x, int* y);
// The edje object that shows a realised gengrid item, or null.
Evas_Object* itemView(Elm_Object_Item* item);

// Records the signals (source "elm") that the views of a gengrid's items
// receive, so a test can ask what one item was told.
class ItemSignals {
 public:
  // Views made without a "realized" event (a changed item class, an
  // updated item) are found at the host's next settle, before the signals
  // queued for them are delivered.
  ItemSignals(ControlsHost* host, Evas_Object* gengrid);
  ~ItemSignals();
  ItemSignals(const ItemSignals&) = delete;
  ItemSignals& operator=(const ItemSignals&) = delete;

  // Signals received by the item's current view since the last clear.
  std::vector<std::string> of(Elm_Object_Item* item);
  bool received(Elm_Object_Item* item, const char* signal) { return count(item, signal) > 0; }
  int count(Elm_Object_Item* item, const char* signal);
  void clear() { mLog.clear(); }
  // Starts listening to the views of the items realised now.
  void watchRealized();

 private:
  struct Entry {
    Evas_Object* view;
    std::string signal;
  };
  void _watch(Evas_Object* view);
  static void __onRealized(void* data, Evas_Object* obj, void* event);
  static void __onSignal(void* data, Evas_Object* obj, const char* emission, const char* source);
  static void __onViewDel(void* data, Evas* e, Evas_Object* obj, void* info);
  static void __onGengridDel(void* data, Evas* e, Evas_Object* obj, void* info);

  ControlsHost* mHost;
  Evas_Object* mGengrid;
  std::vector<Evas_Object*> mViews;
  std::vector<Entry> mLog;
};

}  // namespace controls_test
