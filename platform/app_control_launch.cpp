/*
 * Routes a launch request to the few services the desktop offers and carries the service's reply
 * back to the sender. Sending clones the request twice. One copy stays in a launch state shared by
 * the sender's request and the service's copy. The other copy goes to the service with this
 * application as the caller. A reply is queued as a main-loop job. After a terminate request, a
 * reply that arrives later is dropped.
 */
#include <Ecore.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/app_control.h"
#include "platform/app_control_apps.h"
#include "platform/app_control_launch_private.h"
#include "platform/core/CLyLog.h"

namespace {

// Keeps the launch state alive until the job runs; it also owns the reply copy.
struct PendingReply {
  std::shared_ptr<app_control_launch_state> state;
  app_control_h reply;
  app_control_result_e result;
};

// Replies reach the sender from the main loop, after the service's own
// callback has returned (as they would from another process).
void deliverReply(void* data) {
  auto* pending = static_cast<PendingReply*>(data);
  app_control_launch_state& state = *pending->state;
  if (state.terminated) {
    LYLOG_W("reply of %s dropped: the request was withdrawn", state.target.c_str());
  } else if (state.replyCb) {
    state.replyCb(state.sent, pending->reply, pending->result, state.userData);
  }
  // The reply copy is freed whether it was delivered or dropped.
  app_control_destroy(pending->reply);
  delete pending;
}

std::string describe(app_control_h request) {
  // Builds "operation -> app id" for the log, or a placeholder when no operation is set.
  std::string text = request->operation ? *request->operation : "(no operation)";
  if (request->appId) text += " -> " + *request->appId;
  return text;
}

// The storage settings page: nothing to show on the desktop.
int storageSettingsLaunch(app_control_h request) {
  char* viewtype = nullptr;
  // A missing viewtype leaves the pointer null, and it is logged as empty.
  app_control_get_extra_data(request, APP_CONTROL_SETTINGS_VIEWTYPE, &viewtype);
  LYLOG_W("storage settings (viewtype=%s): no settings page on the desktop", viewtype ? viewtype : "");
  free(viewtype);
  // This service owns the received copy and frees it at once, since nothing answers.
  app_control_destroy(request);
  return APP_CONTROL_ERROR_NONE;
}

}  // namespace

app_control_launch_state::~app_control_launch_state() {
  // The state owns the sender's clone, so the clone is freed when the last shared reference goes.
  app_control_destroy(sent);
}

extern "C" int app_control_send_launch_request(app_control_h app_control, app_control_reply_cb callback,
                                               void* user_data) {
  if (!app_control) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  bool pick = app_control->operation && *app_control->operation == APP_CONTROL_OPERATION_PICK;
  bool share = app_control->operation && *app_control->operation == APP_CONTROL_OPERATION_SHARE;
  bool picker = app_control->appId && *app_control->appId == APP_CONTROL_PICKER_APP_ID;
  bool settings = app_control->appId && *app_control->appId == APP_CONTROL_STORAGE_SETTINGS_APP_ID;
  // Accepts only three cases: pick addressed to the picker, share without an app id, or any
  // request to the storage settings app. Anything else is reported as not found.
  if (!((pick && picker) || (share && !app_control->appId) || settings)) {
    LYLOG_E("No application for %s", describe(app_control).c_str());
    return APP_CONTROL_ERROR_APP_NOT_FOUND;
  }

  auto state = std::shared_ptr<app_control_launch_state>(new (std::nothrow) app_control_launch_state);
  app_control_h received = nullptr;
  if (!state || app_control_clone(&state->sent, app_control) != APP_CONTROL_ERROR_NONE ||
      app_control_clone(&received, app_control) != APP_CONTROL_ERROR_NONE) {
    return APP_CONTROL_ERROR_OUT_OF_MEMORY;
  }
  // Drops any launch state the stored copy took over from the original.
  state->sent->launch.reset();
  state->replyCb = callback;
  state->userData = user_data;
  state->target = describe(app_control);
  // The service sees this application as the caller and answers into the
  // state shared with the sender's request.
  received->caller = std::string(APP_CONTROL_SELF_APP_ID);
  // The service sees a reply request only when the sender passed a callback.
  received->replyRequested = callback != nullptr;
  received->launch = state;
  app_control->launch = state;
  LYLOG_I("launch %s (%s mode)", state->target.c_str(),
          app_control->launchMode == APP_CONTROL_LAUNCH_MODE_GROUP ? "group" : "single");

  int ret;
  if (pick) {
    ret = image_picker_launch(received, state);
  } else if (share) {
    ret = share_service_launch(received, state);
  } else {
    ret = storageSettingsLaunch(received);
  }
  // After a failed launch, the sender's request forgets the state, so a terminate request on it
  // reports an invalid parameter.
  if (ret != APP_CONTROL_ERROR_NONE) app_control->launch.reset();
  return ret;
}

extern "C" int app_control_send_terminate_request(app_control_h app_control) {
  if (!app_control || !app_control->launch) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  std::shared_ptr<app_control_launch_state> state = app_control->launch;
  // A second terminate request returns success and does nothing.
  if (state->terminated) return APP_CONTROL_ERROR_NONE;
  state->terminated = true;
  LYLOG_I("terminate %s", state->target.c_str());
  if (state->terminate) {
    // The callback is moved out and cleared before it runs. A terminate that re-enters then stops
    // at the check above, so the callback runs once.
    auto terminate = std::move(state->terminate);
    state->terminate = nullptr;
    terminate();
  }
  return APP_CONTROL_ERROR_NONE;
}

extern "C" int app_control_reply_to_launch_request(app_control_h reply, app_control_h request,
                                                   app_control_result_e result) {
  if (!reply || !request) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  std::shared_ptr<app_control_launch_state> state = request->launch;
  if (!state) {
    // Launched from the desktop (command line): nobody waits for an answer.
    LYLOG_I("reply %d to the desktop launch", static_cast<int>(result));
    return APP_CONTROL_ERROR_NONE;
  }
  // Only the first reply to a launch is accepted.
  if (state->replied) {
    LYLOG_E("%s was already answered", state->target.c_str());
    return APP_CONTROL_ERROR_INVALID_PARAMETER;
  }
  state->replied = true;
  auto* pending = new (std::nothrow) PendingReply{state, nullptr, result};
  if (!pending || app_control_clone(&pending->reply, reply) != APP_CONTROL_ERROR_NONE) {
    delete pending;
    return APP_CONTROL_ERROR_OUT_OF_MEMORY;
  }
  // The reply handed to the sender carries no launch state.
  pending->reply->launch.reset();
  // If queueing fails, deliverReply never runs, so the reply copy and the pending record are freed
  // here.
  if (!ecore_job_add(deliverReply, pending)) {
    LYLOG_E("Cannot queue the reply of %s", state->target.c_str());
    app_control_destroy(pending->reply);
    delete pending;
    return APP_CONTROL_ERROR_IO_ERROR;
  }
  return APP_CONTROL_ERROR_NONE;
}
