/*
 * Supplies the harness the control tests run in: a window with a base layout, a manager, and mouse
 * and key input fed straight into its canvas with rising timestamps. Every input call ends with
 * settle(), which pumps the main loop, smart-object calculation and edje messages a fixed number
 * of times so that effects show before the test checks them. ItemSignals logs the edje signals
 * that realized gengrid item views emit, keyed by view object. It finds views through the
 * gengrid's realized callback and through a settle hook the host runs first on every settle. Theme
 * extensions are added once per process, before the first window is created.
 */
#include "tests/controls/ControlsHost.h"

#include <Edje.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/CLyAppData.h"
#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "tests/support/TestSupport.h"

namespace controls_test {

namespace {
// The app's theme extension and overlay, and the test-only item styles;
// added once for the program, as the application does at start-up.
void addThemes() {
  // The static flag keeps repeated hosts from stacking the same extensions on the theme.
  static bool added = false;
  if (added) return;
  added = true;
  CLyAppData::getInstance()->setThemeExtension();
  // When PICTAVO_TEST_DATA is unset, the path becomes "/controls/ControlsTestTheme.edj".
  const char* data = getenv("PICTAVO_TEST_DATA");
  elm_theme_extension_add(nullptr,
                          (std::string(data ? data : "") + "/controls/ControlsTestTheme.edj").c_str());
}
}  // namespace

// Elementary is initialised and the themes are added before the window exists, so the first
// widgets are built with them. The final settle applies the initial size.
ControlsHost::ControlsHost(int width, int height) {
  pictavo::test::ensureElm();
  addThemes();
  mWindow = new app_assist::WWindowController("controls-test");
  mWindow->create();
  evas_object_resize(mWindow->getEvasObj(), width, height);
  mLayout = mWindow->getBaseLayout();
  settle();
}

ControlsHost::~ControlsHost() {
  mWindow->destroy();
}

Evas_Object* ControlsHost::win() const {
  return mWindow->getEvasObj();
}

Evas* ControlsHost::evas() const {
  return evas_object_evas_get(win());
}

// The hook runs first so item views realized since the last settle are watched before new signals
// arrive. Each of the four rounds handles what the round before it queued.
void ControlsHost::settle() {
  if (mSettleHook) mSettleHook();
  for (int i = 0; i < 4; ++i) {
    ecore_main_loop_iterate();
    evas_smart_objects_calculate(evas());
    edje_message_signal_process();
    evas_norender(evas());
  }
}

// The first settle applies the new size before listeners are told. The event carries the rotation
// the window reports, not the requested angle.
void ControlsHost::rotate(int angle) {
  elm_win_rotation_with_resize_set(win(), angle);
  settle();
  mManager.notify(CLyEvent(CLyEvent::WINDOW_ROTATED, CLyEvent::MODE_IMMEDIATE, elm_win_rotation_get(win())));
  settle();
}

// The pointer is moved before the button goes down, so the press lands where asked. Each event
// takes the next timestamp.
void ControlsHost::press(int x, int y) {
  evas_event_feed_mouse_move(evas(), x, y, mTime++, nullptr);
  evas_event_feed_mouse_down(evas(), 1, EVAS_BUTTON_NONE, mTime++, nullptr);
  settle();
}

void ControlsHost::move(int x, int y) {
  evas_event_feed_mouse_move(evas(), x, y, mTime++, nullptr);
  settle();
}

void ControlsHost::release(int x, int y) {
  evas_event_feed_mouse_move(evas(), x, y, mTime++, nullptr);
  evas_event_feed_mouse_up(evas(), 1, EVAS_BUTTON_NONE, mTime++, nullptr);
  settle();
}

void ControlsHost::click(int x, int y) {
  press(x, y);
  release(x, y);
}

// The same name serves as keyname and key for both the down and up events.
void ControlsHost::pressKey(const char* key) {
  evas_event_feed_key_down(evas(), key, key, nullptr, nullptr, mTime++, nullptr);
  evas_event_feed_key_up(evas(), key, key, nullptr, nullptr, mTime++, nullptr);
  settle();
}

// Leaves (0, 0) when the item gives no tracking object. Otherwise it gives the centre, with
// integer halves rounded down.
void itemCentre(Elm_Object_Item* item, int* x, int* y) {
  *x = *y = 0;
  Evas_Object* track = elm_object_item_track(item);
  if (!track) return;
  int tx, ty, tw, th;
  evas_object_geometry_get(track, &tx, &ty, &tw, &th);
  elm_object_item_untrack(item);
  *x = tx + tw / 2;
  *y = ty + th / 2;
}

// An item's view is the smart parent of its icon part. Items without an icon yield null and are
// never watched.
Evas_Object* itemView(Elm_Object_Item* item) {
  Evas_Object* icon = elm_object_item_part_content_get(item, LyTheme::Item::kIcon);
  return icon ? evas_object_smart_parent_get(icon) : nullptr;
}

// Items realized before construction are caught by the direct watchRealized call. Later ones are
// caught by the realized callback and the settle hook.
ItemSignals::ItemSignals(ControlsHost* host, Evas_Object* gengrid) : mHost(host), mGengrid(gengrid) {
  evas_object_smart_callback_add(gengrid, "realized", __onRealized, this);
  evas_object_event_callback_add(gengrid, EVAS_CALLBACK_DEL, __onGengridDel, this);
  host->setSettleHook([this] { watchRealized(); });
  watchRealized();
}

// Every callback is removed with this object's data, so none can fire into a destroyed logger.
// Gengrid callbacks are skipped once the gengrid has been deleted.
ItemSignals::~ItemSignals() {
  for (Evas_Object* view : mViews) {
    edje_object_signal_callback_del_full(view, "*", LyTheme::kSourceElm, __onSignal, this);
    evas_object_event_callback_del_full(view, EVAS_CALLBACK_DEL, __onViewDel, this);
  }
  mHost->setSettleHook(nullptr);
  if (mGengrid) {
    evas_object_smart_callback_del_full(mGengrid, "realized", __onRealized, this);
    evas_object_event_callback_del_full(mGengrid, EVAS_CALLBACK_DEL, __onGengridDel, this);
  }
}

void ItemSignals::watchRealized() {
  if (!mGengrid) return;
  Eina_List* items = elm_gengrid_realized_items_get(mGengrid);
  void* data;
  // EINA_LIST_FREE frees the realized-items list while it walks it.
  EINA_LIST_FREE(items, data) _watch(itemView(static_cast<Elm_Object_Item*>(data)));
}

void ItemSignals::_watch(Evas_Object* view) {
  // The duplicate check stops one view from being registered twice, which would log each signal
  // twice.
  if (!view || std::find(mViews.begin(), mViews.end(), view) != mViews.end()) return;
  mViews.push_back(view);
  edje_object_signal_callback_add(view, "*", LyTheme::kSourceElm, __onSignal, this);
  evas_object_event_callback_add(view, EVAS_CALLBACK_DEL, __onViewDel, this);
}

// Returns, in arrival order, the signals logged for the item's current view. The result is empty
// when the item has no view.
std::vector<std::string> ItemSignals::of(Elm_Object_Item* item) {
  std::vector<std::string> result;
  Evas_Object* view = itemView(item);
  for (const Entry& entry : mLog)
    if (entry.view == view) result.push_back(entry.signal);
  return result;
}

int ItemSignals::count(Elm_Object_Item* item, const char* signal) {
  auto signals = of(item);
  return static_cast<int>(std::count(signals.begin(), signals.end(), signal));
}

void ItemSignals::__onRealized(void* data, Evas_Object*, void* event) {
  static_cast<ItemSignals*>(data)->_watch(itemView(static_cast<Elm_Object_Item*>(event)));
}

void ItemSignals::__onSignal(void* data, Evas_Object* obj, const char* emission, const char*) {
  static_cast<ItemSignals*>(data)->mLog.push_back({obj, emission ? emission : ""});
}

void ItemSignals::__onViewDel(void* data, Evas*, Evas_Object* obj, void*) {
  auto* self = static_cast<ItemSignals*>(data);
  self->mViews.erase(std::remove(self->mViews.begin(), self->mViews.end(), obj), self->mViews.end());
  // A new view may reuse the address: its past is not the new item's.
  self->mLog.erase(
      std::remove_if(self->mLog.begin(), self->mLog.end(), [obj](const Entry& e) { return e.view == obj; }),
      self->mLog.end());
}

// Clearing the pointer stops watchRealized and the destructor from touching a deleted gengrid.
void ItemSignals::__onGengridDel(void* data, Evas*, Evas_Object*, void*) {
  static_cast<ItemSignals*>(data)->mGengrid = nullptr;
}

}  // namespace controls_test
