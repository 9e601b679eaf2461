/*
 * Exercises the CLyAppControlLauncher singleton against the test platform's picker and app-control
 * stubs. It checks that a newer launch request ends the older one and that only the newer callback
 * receives the reply. It also checks how long the event freeze lasts, and that clearing or
 * destroying drops the request without replying. The fixture creates a window and a picker folder
 * holding two small JPEGs. TearDown destroys the singleton and spins the loop before deleting the
 * window.
 */
#include "launcher/CLyAppControlLauncher.h"

#include <Elementary.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CLyUtil.h"
#include "platform/app_control_launch_private.h"
#include "tests/support/AppControlReplies.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using pictavo::test::LogCapture;
using pictavo::test::runMainLoop;
using pictavo::test::runMainLoopUntil;

namespace {

// The shell reads the selection under the key's short form.
struct Replies : pictavo::test::AppControlReplies {
  // AppControlReplies reads the selected paths from the reply under selectedKey.
  Replies() { selectedKey = "appcontrol/data/selected"; }
};
constexpr auto onReply = &Replies::onReply;

class CLyAppControlLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::ensureElm();
    mWin = pictavo::test::createTestWindow(480, 800);
    setenv("PICTAVO_PICKER_DIR", mDir.path().c_str(), 1);
    for (int i = 0; i < 2; ++i) {
      mImages.push_back(mDir.file("p" + std::to_string(i) + ".jpg"));
      ASSERT_TRUE(pictavo::test::writeSmallJpeg(mImages.back()));
    }
  }
  void TearDown() override {
    CLyAppControlLauncher::destroy();
    // The loop is spun after destroying the launcher so its pending callbacks run before the
    // window they may use is deleted.
    runMainLoop(0.05);
    if (mWin) evas_object_del(mWin);
    unsetenv("PICTAVO_PICKER_DIR");
  }
  CLyAppControlLauncher* launcher() { return CLyAppControlLauncher::getInstance(); }
  pictavo::test::TempDir mDir;
  Evas_Object* mWin = nullptr;
  std::vector<std::string> mImages;
};

}  // namespace

// A second request closes the first picker before it opens its own; only
// the second replies.
TEST_F(CLyAppControlLauncherTest, PickerRepliesReachTheCallbackOfTheLatestRequestOnly) {
  Replies first, second;
  // The open count is taken before the first request, so the later check expects two more pickers.
  const int opened = image_picker_get_open_count();
  ASSERT_TRUE(
      launcher()->sendLaunchRequest(CLyUtil::createPickImagesRequest(6), onReply, &first, nullptr, 1.6));
  EXPECT_TRUE(launcher()->hasCurrentRequest());
  Evas_Object* firstWindow = image_picker_get_window();
  ASSERT_NE(firstWindow, nullptr);
  LogCapture log;
  ASSERT_TRUE(
      launcher()->sendLaunchRequest(CLyUtil::createPickImageRequest(), onReply, &second, nullptr, 1.6));
  EXPECT_EQ(image_picker_get_open_count(), opened + 2);
  std::vector<std::string> lines = log.lines();
  size_t terminate = lines.size(), launch = lines.size();
  // Scanning backwards leaves each index on the earliest matching line, so the check compares the
  // first "terminate" with the first "launch ". Only lines after the first request were captured.
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i].find("terminate") != std::string::npos) terminate = i;
    if (lines[i].find("launch ") != std::string::npos) launch = i;
  }
  ASSERT_LT(terminate, lines.size());
  EXPECT_LT(terminate, launch);
  EXPECT_NE(image_picker_get_window(), firstWindow);
  ASSERT_TRUE(image_picker_submit({mImages[1]}));
  ASSERT_TRUE(runMainLoopUntil([&] { return second.count == 1; }, 3.0));
  EXPECT_EQ(second.result, APP_CONTROL_RESULT_SUCCEEDED);
  EXPECT_EQ(second.selected, std::vector<std::string>{mImages[1]});
  // The first request's callback never ran, because its picker was closed without a reply.
  EXPECT_EQ(first.count, 0);
}

TEST_F(CLyAppControlLauncherTest, TheFreezeLastsUntilItsTimerOrItsObjectEnds) {
  ASSERT_TRUE(
      launcher()->sendLaunchRequest(CLyUtil::createStorageSettingsRequest(), nullptr, nullptr, mWin, 0.2));
  // Freezing the window for 0.2 s; the next wait shows that the timer lifts it.
  EXPECT_TRUE(evas_object_freeze_events_get(mWin) && launcher()->isFreezing());
  ASSERT_TRUE(runMainLoopUntil([&] { return !evas_object_freeze_events_get(mWin); }, 3.0));
  EXPECT_FALSE(launcher()->isFreezing());
  LogCapture log;
  Evas_Object* rect = evas_object_rectangle_add(evas_object_evas_get(mWin));
  ASSERT_TRUE(
      launcher()->sendLaunchRequest(CLyUtil::createPickImagesRequest(6), nullptr, nullptr, rect, 1.6));
  EXPECT_TRUE(evas_object_freeze_events_get(rect));
  evas_object_del(rect);
  // Deleting the frozen object stops the freeze at once, before its 1.6 s timer is due.
  EXPECT_FALSE(launcher()->isFreezing()) << "the timer goes with the object";
  runMainLoop(1.8);
  // This runs after the 1.6 s would have passed, so neither the deleted rectangle nor its timer
  // may be touched.
  launcher()->_clearAll();  // touches nothing that is gone
  EXPECT_FALSE(launcher()->hasCurrentRequest());
  EXPECT_FALSE(log.contains("Critical"));
}

// Clearing or destroying lifts the freeze and closes the picker without a reply.
TEST_F(CLyAppControlLauncherTest, ClearAllAndDestroyLiftTheFreezeAndCloseThePicker) {
  Replies replies;
  // Runs the same request once for each ending, _clearAll first and destroy second, on the same
  // Replies.
  for (bool destroy : {false, true}) {
    ASSERT_TRUE(
        launcher()->sendLaunchRequest(CLyUtil::createPickImagesRequest(3), onReply, &replies, mWin, 1.6));
    EXPECT_NE(image_picker_get_window(), nullptr);
    if (destroy)
      CLyAppControlLauncher::destroy();
    else
      launcher()->_clearAll();
    EXPECT_FALSE(evas_object_freeze_events_get(mWin));
    EXPECT_EQ(image_picker_get_window(), nullptr);
    EXPECT_FALSE(CLyAppControlLauncher::getInstance()->isFreezing());
    EXPECT_FALSE(CLyAppControlLauncher::getInstance()->hasCurrentRequest());
  }
  evas_object_del(mWin);  // the window may still be deleted afterwards
  mWin = nullptr;
  runMainLoop(0.1);
  // Neither ending delivered a reply, even after the loop ran.
  EXPECT_EQ(replies.count, 0);
}

TEST_F(CLyAppControlLauncherTest, FailedSendIsReportedAndForgotten) {
  app_control_h request = nullptr;
  app_control_create(&request);
  app_control_set_app_id(request, "org.example.none");
  // An app id with no installed app makes the send fail, and nothing is kept as the current
  // request.
  EXPECT_FALSE(launcher()->sendLaunchRequest(request, nullptr, nullptr, nullptr, 1.6));
  EXPECT_FALSE(launcher()->hasCurrentRequest());
  // A null request is also refused.
  EXPECT_FALSE(launcher()->sendLaunchRequest(nullptr, nullptr, nullptr, nullptr, 1.6));
}
