#include "platform/notification.h"

#include <Elementary.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/CLyLog.h"

namespace {

constexpr double kToastSeconds = 2.0;
// The popup style of the application's theme for status messages; without
// it the popup keeps the toolkit's default look.
constexpr const char* kToastStyle = "toast";

std::mutex gMutex;
std::vector<std::string> gPosted;
Evas_Object* gWindow = nullptr;
// One toast at a time: later messages wait their turn, so none hides another.
Evas_Object* gToast = nullptr;
std::deque<std::string> gWaiting;

void showNextToast();

// Watched at the object level: evas holds back the DEL callback of an object
// whose events are frozen (as while another application starts).
void onWindowDel(void*, const Efl_Event* event) {
  if (gWindow != event->object) return;
  gWindow = nullptr;
  gToast = nullptr;  // a child of the window
  gWaiting.clear();
}

void onToastDel(void*, Evas*, Evas_Object* toast, void*) {
  if (gToast != toast) return;
  gToast = nullptr;
  showNextToast();
}

void onToastTimeout(void*, Evas_Object* popup, void*) {
  evas_object_del(popup);
}

void showNextToast() {
  if (gToast || !gWindow || gWaiting.empty()) return;
  const std::string message = gWaiting.front();
  gWaiting.pop_front();
  Evas_Object* popup = elm_popup_add(gWindow);
  if (!popup) {
    LYLOG_E("Cannot create toast");
    return;
  }
  evas_object_name_set(popup, NOTIFICATION_TOAST_NAME);
  elm_object_style_set(popup, kToastStyle);
  // Like a toast: the user keeps working while it shows, touching through it.
  elm_popup_allow_events_set(popup, EINA_TRUE);
  evas_object_pass_events_set(popup, EINA_TRUE);
  // Across the bottom: a long message wraps within the window's width.
  elm_popup_align_set(popup, ELM_NOTIFY_ALIGN_FILL, 1.0);
  evas_object_size_hint_weight_set(popup, EVAS_HINT_EXPAND, EVAS_HINT_EXPAND);
  elm_object_text_set(popup, message.c_str());
  elm_popup_timeout_set(popup, kToastSeconds);
  evas_object_smart_callback_add(popup, "timeout", onToastTimeout, nullptr);
  evas_object_event_callback_add(popup, EVAS_CALLBACK_DEL, onToastDel, nullptr);
  gToast = popup;
  evas_object_show(popup);
}

}  // namespace

extern "C" void notification_set_window(Evas_Object* window) {
  if (gWindow) efl_event_callback_del(gWindow, EFL_EVENT_DEL, onWindowDel, nullptr);
  gWaiting.clear();
  if (Evas_Object* toast = gToast) {
    gToast = nullptr;
    evas_object_del(toast);
  }
  gWindow = window;
  if (gWindow) efl_event_callback_add(gWindow, EFL_EVENT_DEL, onWindowDel, nullptr);
}

extern "C" Evas_Object* notification_get_window(void) {
  return gWindow;
}

extern "C" int notification_status_message_post(const char* message) {
  if (!message) return NOTIFICATION_ERROR_INVALID_PARAMETER;
  LYLOG_W("notification: %s", message);
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gPosted.emplace_back(message);
  }
  if (gWindow) {
    gWaiting.emplace_back(message);
    showNextToast();
  }
  return NOTIFICATION_ERROR_NONE;
}

extern "C" size_t notification_get_posted_count(void) {
  std::lock_guard<std::mutex> lock(gMutex);
  return gPosted.size();
}

extern "C" char* notification_get_posted(size_t index) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (index >= gPosted.size()) return nullptr;
  return strdup(gPosted[index].c_str());
}

extern "C" void notification_clear_posted(void) {
  std::lock_guard<std::mutex> lock(gMutex);
  gPosted.clear();
}
