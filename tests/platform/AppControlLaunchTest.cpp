/*
 * Tests sending launch requests: the image picker, whose single reply arrives through a callback
 * from the main loop; cancelling, closing and terminating it; unknown applications and replies to
 * requests nobody awaits; the logged storage settings; and sharing through an external opener
 * command. The fixture writes three small PNGs into a temporary directory and points the picker
 * there through PICTAVO_PICKER_DIR. Every request it sends is kept in mRequests and destroyed in
 * TearDown. AppControlReplies records each reply, and the replied and closed helpers run the main
 * loop until a reply count is reached or the picker window is gone, for up to three seconds.
 */
#include <Elementary.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app_control.h"
#include "platform/app_control_apps.h"
#include "platform/app_control_launch_private.h"
#include "tests/support/AppControlReplies.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using pictavo::test::LogCapture;
using pictavo::test::runMainLoopUntil;
using Paths = std::vector<std::string>;

namespace {

using Replies = pictavo::test::AppControlReplies;

// Return codes are ignored, and the URI is set only when it is non-empty. The caller owns the
// handle.
app_control_h request(const char* operation, const char* appId = nullptr, const std::string& uri = "") {
  app_control_h r = nullptr;
  app_control_create(&r);
  app_control_set_operation(r, operation);
  app_control_set_app_id(r, appId);
  if (!uri.empty()) app_control_set_uri(r, uri.c_str());
  return r;
}

class AppControlLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::ensureElm();
    mWin = pictavo::test::createTestWindow(480, 800);
    // A failed write ends SetUp early, before the picker directory is set.
    for (int i = 0; i < 3; ++i) {
      mImages.push_back(mDir.file("img" + std::to_string(i) + ".png"));
      ASSERT_TRUE(pictavo::test::writePng(mImages.back(), 16, 16, pictavo::test::flat(128, 128, 128)));
    }
    setenv("PICTAVO_PICKER_DIR", mDir.path().c_str(), 1);
  }
  void TearDown() override {
    // The picker is cancelled and the main loop run briefly, so work queued by the cancel runs
    // before the window and the requests are destroyed.
    image_picker_cancel();
    pictavo::test::runMainLoop(0.05);
    evas_object_del(mWin);
    unsetenv("PICTAVO_PICKER_DIR");
    for (app_control_h r : mRequests) app_control_destroy(r);
  }
  // Opens the picker for `launchType` with an optional maximum count.
  app_control_h pick(const char* launchType, const char* maxCount) {
    app_control_h r = request(APP_CONTROL_OPERATION_PICK, APP_CONTROL_PICKER_APP_ID);
    app_control_set_launch_mode(r, APP_CONTROL_LAUNCH_MODE_GROUP);
    app_control_add_extra_data(r, APP_CONTROL_PICKER_LAUNCH_TYPE, launchType);
    app_control_add_extra_data(r, APP_CONTROL_PICKER_FILE_TYPE, "image");
    if (maxCount) app_control_add_extra_data(r, APP_CONTROL_PICKER_MAX_COUNT, maxCount);
    // The request is recorded before sending, so TearDown destroys it even if the send fails.
    mRequests.push_back(r);
    // mReplies is the user data handed to onReply.
    EXPECT_EQ(app_control_send_launch_request(r, &Replies::onReply, &mReplies), APP_CONTROL_ERROR_NONE);
    // The window already exists when the send returns, so opening the picker does not wait for the
    // main loop.
    EXPECT_NE(image_picker_get_window(), nullptr);
    return r;
  }
  // The count accumulates over the whole test, so a second pick waits for 2.
  bool replied(int count = 1) {
    return runMainLoopUntil([&] { return mReplies.count == count; }, 3.0);
  }
  bool closed() {
    return runMainLoopUntil([] { return image_picker_get_window() == nullptr; }, 3.0);
  }

  pictavo::test::TempDir mDir;
  Evas_Object* mWin = nullptr;
  Paths mImages;
  Replies mReplies;
  std::vector<app_control_h> mRequests;
};

}  // namespace

TEST_F(AppControlLaunchTest, PickerRepliesOnceFromTheMainLoopWithTheChosenImages) {
  app_control_h r = pick("select-multiple", "3");
  Evas_Object* fs = image_picker_get_fileselector();
  EXPECT_TRUE(elm_fileselector_multi_select_get(fs));
  EXPECT_EQ(std::string(elm_fileselector_path_get(fs)), mDir.path());
  // Acceptance is returned at once, but the reply itself is deferred.
  ASSERT_TRUE(image_picker_submit({mImages[0], mImages[2]}));
  EXPECT_EQ(mReplies.count, 0) << "the reply arrives from the main loop";
  ASSERT_TRUE(replied());
  EXPECT_EQ(mReplies.result, APP_CONTROL_RESULT_SUCCEEDED);
  EXPECT_EQ(mReplies.selected, (Paths{mImages[0], mImages[2]}));
  char* op = nullptr;  // the callback sees the request as it was sent
  app_control_get_operation(mReplies.request, &op);
  EXPECT_STREQ(op, APP_CONTROL_OPERATION_PICK);
  free(op);
  EXPECT_TRUE(closed());
  // A finished picker may still be told to close; nothing more is answered.
  EXPECT_EQ(app_control_send_terminate_request(r), APP_CONTROL_ERROR_NONE);
  pictavo::test::runMainLoop(0.05);
  EXPECT_EQ(mReplies.count, 1);
}

TEST_F(AppControlLaunchTest, PickerEnforcesTheCountAndSkipsWhatIsNotAnImage) {
  pick("select-multiple", "2");
  // Three images exceed the maximum of 2, so the whole choice is refused.
  EXPECT_FALSE(image_picker_submit(mImages));
  EXPECT_NE(image_picker_get_window(), nullptr) << "a refused choice keeps the picker open";
  // A file with an image name but text content.
  ASSERT_TRUE(pictavo::test::writeFileBytes(mDir.file("text.png"), "not an image"));
  EXPECT_FALSE(image_picker_submit({mDir.file("text.png")}));
  EXPECT_FALSE(image_picker_submit({mDir.file("gone.png")}));
  // In a mixed choice the non-image is dropped, and only mImages[1] reaches the reply.
  ASSERT_TRUE(image_picker_submit({mImages[1], mDir.file("text.png")}));
  ASSERT_TRUE(replied());
  EXPECT_EQ(mReplies.selected, (Paths{mImages[1]}));
  ASSERT_TRUE(closed());
  // Single selection: one image at most, chosen by activating it.
  pick("select-one", nullptr);
  EXPECT_FALSE(elm_fileselector_multi_select_get(image_picker_get_fileselector()));
  EXPECT_FALSE(image_picker_submit({mImages[0], mImages[1]}));
  // The "activated" signal carries the path as event info, which counts as choosing that single
  // image.
  evas_object_smart_callback_call(image_picker_get_fileselector(), "activated",
                                  const_cast<char*>(mImages[1].c_str()));
  ASSERT_TRUE(replied(2));
  EXPECT_EQ(mReplies.selected, (Paths{mImages[1]}));
}

// Cancelled by its button or by closing its window, the picker replies
// without data; terminated, it closes without reply.
TEST_F(AppControlLaunchTest, CancelAndCloseReplyWithoutDataTerminateWithoutReply) {
  pick("select-one", nullptr);
  // "done" with null event info acts as the cancel button.
  evas_object_smart_callback_call(image_picker_get_fileselector(), "done", nullptr);
  ASSERT_TRUE(replied());
  EXPECT_EQ(mReplies.result, APP_CONTROL_RESULT_CANCELED);
  EXPECT_FALSE(mReplies.hadArray);
  ASSERT_TRUE(closed());
  pick("select-multiple", "6");
  // Deleting the window also cancels and sends the second reply.
  evas_object_del(image_picker_get_window());
  ASSERT_TRUE(replied(2));
  EXPECT_EQ(mReplies.result, APP_CONTROL_RESULT_CANCELED);
  ASSERT_TRUE(closed());
  app_control_h r = pick("select-multiple", "6");
  EXPECT_EQ(app_control_send_terminate_request(r), APP_CONTROL_ERROR_NONE);
  EXPECT_TRUE(closed());
  pictavo::test::runMainLoop(0.1);
  // Termination added no reply; the count stays at the two cancels.
  EXPECT_EQ(mReplies.count, 2);
  // With no picker open, a submit is refused.
  EXPECT_FALSE(image_picker_submit({mImages[0]}));
}

TEST_F(AppControlLaunchTest, UnknownApplicationsBadRequestsAndRepliesToNobody) {
  app_control_h r = request(APP_CONTROL_OPERATION_VIEW, "org.example.nothing");
  // An unknown application id is reported as not found, and the request counts as never sent.
  EXPECT_EQ(app_control_send_launch_request(r, nullptr, nullptr), APP_CONTROL_ERROR_APP_NOT_FOUND);
  EXPECT_EQ(app_control_send_terminate_request(r), APP_CONTROL_ERROR_INVALID_PARAMETER);  // never sent
  EXPECT_EQ(app_control_send_launch_request(nullptr, nullptr, nullptr), APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_send_terminate_request(nullptr), APP_CONTROL_ERROR_INVALID_PARAMETER);
  // A request from the command line has nobody waiting: the reply is only logged.
  app_control_h reply = request(nullptr);
  EXPECT_EQ(app_control_reply_to_launch_request(reply, r, APP_CONTROL_RESULT_FAILED), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(app_control_reply_to_launch_request(nullptr, r, APP_CONTROL_RESULT_FAILED),
            APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_reply_to_launch_request(reply, nullptr, APP_CONTROL_RESULT_FAILED),
            APP_CONTROL_ERROR_INVALID_PARAMETER);
  app_control_destroy(reply);
  app_control_destroy(r);
  // The storage settings are a logged stand-in.
  LogCapture log;
  // A null operation is enough here; the application id alone selects the settings.
  r = request(nullptr, APP_CONTROL_STORAGE_SETTINGS_APP_ID);
  app_control_add_extra_data(r, APP_CONTROL_SETTINGS_VIEWTYPE, "storage_detail");
  EXPECT_EQ(app_control_send_launch_request(r, nullptr, nullptr), APP_CONTROL_ERROR_NONE);
  EXPECT_TRUE(log.contains("storage settings (viewtype=storage_detail)"));
  // Terminating succeeds once the request has been sent.
  EXPECT_EQ(app_control_send_terminate_request(r), APP_CONTROL_ERROR_NONE);
  app_control_destroy(r);
}

TEST_F(AppControlLaunchTest, ShareHandsAnExistingFileToTheDesktopOpener) {
  const std::string marker = mDir.file("opened.txt"), script = mDir.file("opener.sh");
  // The script writes its first argument into the marker file, which shows what path the opener
  // received.
  ASSERT_TRUE(pictavo::test::writeFileBytes(script, "#!/bin/sh\necho \"$1\" > '" + marker + "'\n"));
  chmod(script.c_str(), 0755);
  // The variable is restored when `opener` leaves scope.
  pictavo::test::ScopedEnv opener("PICTAVO_SHARE_COMMAND", script.c_str());
  mRequests.push_back(request(APP_CONTROL_OPERATION_SHARE, nullptr, "file://" + mImages[0]));
  ASSERT_EQ(app_control_send_launch_request(mRequests.back(), &Replies::onReply, &mReplies),
            APP_CONTROL_ERROR_NONE);
  EXPECT_TRUE(runMainLoopUntil(
      [&] {
        std::string line;
        return std::getline(std::ifstream(marker), line) && line == mImages[0];
      },
      5.0));
  ASSERT_TRUE(replied());
  EXPECT_EQ(mReplies.result, APP_CONTROL_RESULT_SUCCEEDED);
  mRequests.push_back(request(APP_CONTROL_OPERATION_SHARE, nullptr, "file://" + mDir.file("missing.jpg")));
  // A missing file is refused by the send itself.
  EXPECT_NE(app_control_send_launch_request(mRequests.back(), nullptr, nullptr), APP_CONTROL_ERROR_NONE);
  // Without an opener the share is only logged.
  pictavo::test::ScopedEnv none("PICTAVO_SHARE_COMMAND", "no-such-opener-program");
  LogCapture log;
  mRequests.push_back(request(APP_CONTROL_OPERATION_SHARE, nullptr, "file://" + mImages[1]));
  EXPECT_EQ(app_control_send_launch_request(mRequests.back(), nullptr, nullptr), APP_CONTROL_ERROR_NONE);
  EXPECT_TRUE(log.contains("no desktop opener"));
}
