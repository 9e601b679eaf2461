#include "app-entry/CLyApp.h"

#include <Elementary.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app-assist/WNaviframeController.h"
#include "app-assist/WWindowController.h"
#include "common/CLyAppData.h"
#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "common/CLyUtil.h"
#include "control/CLySaveTemporary.h"
#include "launcher/CLyAppControlLauncher.h"
#include "manager/CLyEventManager.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "platform/app_control.h"
#include "platform/core/CLyLog.h"
#include "platform/core/CLyStopRequest.h"
#include "platform/notification.h"
#include "platform/storage.h"
#include "platform/system_settings.h"
#include "view/CLyMainView.h"

namespace {

constexpr const char* kWindowName = "pictavo";
constexpr double kBaseScale = 2.6;
constexpr int kMaxImages = 6;
constexpr double kPickerFreeze = 1.6;  // input waits while the picker starts

// The caller id that counts as the gallery, fixed before main runs.
const std::string gGalleryAppId = APP_CONTROL_GALLERY_APP_ID;

// Whether SIGTERM was ignored when the process started, before the main
// loop's libraries installed handlers of their own.
bool sigtermIgnored() {
  struct sigaction current = {};
  return sigaction(SIGTERM, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}
const bool gSigtermIgnoredAtStart = sigtermIgnored();

}  // namespace

CLyApp::CLyApp() = default;

CLyApp::~CLyApp() = default;

const char* CLyApp::getGalleryAppId() {
  return gGalleryAppId.c_str();
}

void CLyApp::__onSigterm(int signal) {
  // Stops every decode between two rows and asks the main loop to end; both
  // are safe inside a signal handler.
  CLyStopRequest::request(signal);
  ui_app_exit();
}

void CLyApp::_installSigtermHandler() {
  struct sigaction action = {};
  action.sa_handler = __onSigterm;
  sigemptyset(&action.sa_mask);
  struct sigaction previous = {};
  if (sigaction(SIGTERM, &action, &previous) != 0) {
    LYLOG_E("Cannot install the SIGTERM handler: %s", strerror(errno));
    return;
  }
  if (previous.sa_handler == SIG_IGN || gSigtermIgnoredAtStart) {
    // Whoever started us wants SIGTERM ignored: keep it so.
    sigaction(SIGTERM, &previous, nullptr);
    if (previous.sa_handler != SIG_IGN) signal(SIGTERM, SIG_IGN);
    LYLOG_W("SIGTERM stays ignored");
  }
}

bool CLyApp::onCreate() {
  _installSigtermHandler();
  _removeStaleSaves();
  elm_app_base_scale_set(kBaseScale);

  CLyAppData* data = CLyAppData::getInstance();
  data->setTextDomain();

  _languageHandler.addEventHandler(
      APP_EVENT_LANGUAGE_CHANGED, [this](app_event_info_h, void*) { _onLanguageChanged(); }, nullptr);
  _lowMemoryHandler.addEventHandler(
      APP_EVENT_LOW_MEMORY, [this](app_event_info_h, void*) { _onLowMemory(); }, nullptr);

  auto* window = new (std::nothrow) app_assist::WWindowController(kWindowName, ELM_WIN_BASIC);
  if (!window) {
    LYLOG_E("Failed to create the window controller");
    return false;
  }
  data->setWindowController(window);
  data->setThemeExtension();
  data->setColorTable();
  data->setFontTable();

  CLyEventManager::getInstance();

  if (!attachWindowController(window)) {
    LYLOG_E("Failed to create the window");
    return false;
  }
  Evas_Object* win = window->getEvasObj();
  elm_win_indicator_opacity_set(win, ELM_WIN_INDICATOR_TRANSPARENT);
  if (Evas_Object* conformant = window->getConformant()) {
    elm_object_signal_emit(conformant, LyTheme::Conformant::kIndicatorOverlap, "");
    evas_object_data_set(conformant, "overlap", reinterpret_cast<void*>(1));
  }
  // Status messages and the applications launched in group mode belong to
  // this window.
  notification_set_window(win);

  auto* naviframe = new (std::nothrow) app_assist::WNaviframeController();
  if (!naviframe) {
    LYLOG_E("Failed to create the naviframe");
    return false;
  }
  naviframe->setOnLastItemPop([](bool* popOut) {
    // Leaving the last screen ends the program.
    *popOut = true;
    ui_app_exit();
  });
  window->attachBaseViewController(naviframe);
  return true;
}

void CLyApp::_removeStaleSaves() {
  // The album folders of both storages, where a save killed midway (power,
  // the file size limit) left its temporary file.
  for (const char* root : {LY_INTERNAL_STORAGE_ROOT, LY_EXTERNAL_STORAGE_ROOT}) {
    char* folder = storage_map_device_path((std::string(root) + LY_ALBUM_DIR).c_str());
    if (!folder) continue;
    CLySaveTemporary::removeStale(folder);
    free(folder);
  }
}

void CLyApp::_onLanguageChanged() {
  char* language = nullptr;
  int ret = system_settings_get_value_string(SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE, &language);
  if (ret != SYSTEM_SETTINGS_ERROR_NONE || !language) {
    LYLOG_E("Failed to get the language[%d]", ret);
  } else {
    CLyAppData::setLanguage(language);
    elm_language_set(language);
    free(language);
  }
  CLyEventManager::getInstance()->notify(CLyEvent(CLyEvent::LANGUAGE_CHANGED, CLyEvent::MODE_THROTTLED, 0));
}

void CLyApp::_onLowMemory() {
  CLyEventManager::getInstance()->notify(CLyEvent(CLyEvent::LOW_MEMORY, CLyEvent::MODE_THROTTLED, 0));
}

void CLyApp::onPause() {
  CLyEventManager::getInstance()->notify(CLyEvent(CLyEvent::APP_PAUSED, CLyEvent::MODE_IMMEDIATE, 0));
}

void CLyApp::onResume() {}

void CLyApp::onTerminate() {
  // Applications started for us (the picker) end with us.
  CLyAppControlLauncher::getInstance()->_clearAll();
  // The window controller pointer is not used after this point.
  CLyAppData::destroyInstance();
}

void CLyApp::onAppControl(app_control_h request, bool firstLaunch) {
  char* caller = nullptr;
  app_control_get_caller(request, &caller);
  bool fromGallery = caller && gGalleryAppId == caller;
  free(caller);
  if (fromGallery) {
    LYLOG_W("Caller is Gallery");
  } else {
    LYLOG_W("Caller is Homescreen");
  }
  if (firstLaunch) {
    if (!fromGallery) _launchedFromHome = true;
    _addMainView(request, true);
    if (_launchedFromHome && _getMainView()) _launchImagePicker();
    return;
  }
  // A later start from home only brings the program to the front.
  if (!fromGallery) return;
  if (_launchedFromHome) {
    // The photos came another way: the picker that is still open goes.
    CLyAppControlLauncher::getInstance()->_clearAll();
    _launchedFromHome = false;
  }
  _addMainView(request, false);
}

CLyMainView* CLyApp::_getMainView() const {
  return _mainViewWeak.expired() ? nullptr : _mainView;
}

void CLyApp::_addMainView(app_control_h request, bool create) {
  CLyMainView* view = _getMainView();
  if (create || !view) {
    CLyMultiGridStyleManager::getInstance().initialize();
    app_assist::WWindowController* window = getWindowController();
    auto* naviframe =
        window ? dynamic_cast<app_assist::WNaviframeController*>(window->getBaseViewController()) : nullptr;
    if (!naviframe) {
      LYLOG_E("Failed to get frame");
    } else if (!(view = new (std::nothrow) CLyMainView())) {
      LYLOG_E("Failed to create main _mainView");
    } else {
      _mainView = view;
      _mainViewWeak = view->getWeakPtr();
      if (create && _launchedFromHome) {
        naviframe->push(view);
        return;
      }
      if (view->onAppControlRequest(request, true)) {
        naviframe->push(view);
        return;
      }
      LYLOG_E("Failed to parse app control request");
      view->destroy();
      _mainView = nullptr;
      _mainViewWeak.reset();
    }
  } else {
    if (view->onAppControlRequest(request, false)) return;
    LYLOG_E("Failed to parse app control request");
    // The view stays on screen while the program ends.
  }
  CLyUtil::replyToLaunchRequest(request, APP_CONTROL_RESULT_FAILED);
  ui_app_exit();
}

void CLyApp::_launchImagePicker() {
  app_control_h request = CLyUtil::createPickImagesRequest(kMaxImages);
  if (!request) return;
  app_assist::WWindowController* window = getWindowController();
  CLyAppControlLauncher::getInstance()->sendLaunchRequest(
      request, __onPickerReply, this, window ? window->getEvasObj() : nullptr, kPickerFreeze);
}

void CLyApp::__onPickerReply(app_control_h, app_control_h reply, app_control_result_e, void* data) {
  auto* app = static_cast<CLyApp*>(data);
  char** selected = nullptr;
  int length = 0;
  if (app_control_get_extra_data_array(reply, APP_CONTROL_DATA_SELECTED, &selected, &length) !=
          APP_CONTROL_ERROR_NONE ||
      !selected) {
    // The user backed out of the picker: there is nothing to make a collage of.
    ui_app_exit();
    return;
  }
  for (int i = 0; i < length; ++i) free(selected[i]);
  free(selected);
  app->_addMainView(reply, false);
  app->_launchedFromHome = false;
}
