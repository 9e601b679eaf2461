/*
 * Wraps the UI application lifecycle: run hands the platform main loop five static trampolines
 * that recover the WApp from the user-data pointer and call its virtual hooks. One window
 * controller can be attached, and a deletion hook on its window clears the stored pointer so
 * terminate and the destructor skip a controller that is gone. The first app-control request is
 * flagged as the first launch and later ones are not. Pausing closes any open menu before onPause
 * runs.
 */
#include "app-assist/WApp.h"

#include <cstdio>

#include "app-assist/WDeletionHook.h"
#include "app-assist/WMenuPopupController.h"
#include "app-assist/WViewController.h"
#include "app-assist/WWindowController.h"
#include "platform/core/CLyLog.h"

namespace app_assist {

// _firstLaunch stays true until the first app-control callback has returned.
struct _WAppImpl {
  WWindowController* _window = nullptr;
  bool _firstLaunch = true;
};

const char* WApp::getVersion() {
  static char version[24] = {0};
  // Formatted on the first call only; later calls return the same static buffer.
  if (!version[0]) snprintf(version, sizeof version, "%d.%d.%d", 2, 1, 9);
  return version;
}

WApp::WApp() : _pv(new _WAppImpl) {
  LYLOG_D("app_assist %s", getVersion());
}

WApp::~WApp() {
  // The window may outlive the application object (it goes with elm
  // shutdown); stop listening for its deletion.
  if (_pv->_window && _pv->_window->getEvasObj())
    wevasobject_remove_deletion_hook(_pv->_window->getEvasObj(), __onWindowDel, this);
  delete _pv;
}

int WApp::run(int argc, char** argv) {
  ui_app_lifecycle_callback_s callbacks{};
  callbacks.create = __onCreate;
  callbacks.terminate = __onTerminate;
  callbacks.pause = __onPause;
  callbacks.resume = __onResume;
  callbacks.app_control = __onAppControl;
  // Blocks until the main loop exits; this is the user data that each trampoline casts back to
  // WApp.
  return ui_app_main(argc, argv, &callbacks, this);
}

bool WApp::attachWindowController(WWindowController* window) {
  // Only one window controller per application; a second attach trips the assertion.
  WASSERT_MSG(_pv->_window == nullptr, "_pv->_window == nullptr");
  if (!window) {
    LYLOG_E("Invalid window controller");
    return false;
  }
  _pv->_window = window;
  // create runs before the hook is added because the window object exists only after it.
  bool created = window->create();
  // The window controller deletes itself with its window; forget it then so
  // terminate does not reach a deleted controller.
  if (Evas_Object* win = window->getEvasObj())
    wevasobject_add_deletion_hook(win, __onWindowDel, this);
  else
    LYLOG_E("Window is not created");
  // Returns create's result even when no window object came out of it.
  return created;
}

WWindowController* WApp::getWindowController() const {
  return _pv->_window;
}

void WApp::__onWindowDel(void* data, Evas_Object*) {
  static_cast<WApp*>(data)->_pv->_window = nullptr;
}

bool WApp::__onCreate(void* data) {
  return static_cast<WApp*>(data)->onCreate();
}

void WApp::__onTerminate(void* data) {
  auto* app = static_cast<WApp*>(data);
  app->onTerminate();
  // onTerminate runs first, while the window controller is still reachable, and then its base view
  // controller is destroyed.
  if (WWindowController* window = app->_pv->_window) window->destroyBaseViewController();
}

void WApp::__onPause(void* data) {
  WMenuPopupController::destroyCurrentMenu();
  static_cast<WApp*>(data)->onPause();
}

void WApp::__onResume(void* data) {
  static_cast<WApp*>(data)->onResume();
}

void WApp::__onAppControl(app_control_h request, void* data) {
  auto* app = static_cast<WApp*>(data);
  app->onAppControl(request, app->_pv->_firstLaunch);
  // Cleared after the handler, so the handler sees true exactly once, on the first request.
  app->_pv->_firstLaunch = false;
}

}  // namespace app_assist
