/*
 * Runs the whole application once per test, on its own main loop, and checks what the start, the
 * signals and the system events leave behind. Each test fills a Script with timed steps and starts
 * it from TestApp's afterCreate hook, so the steps run only after the app has been created. The
 * last step ends the app; where a test expects the program to end by itself, that last step is a
 * late fallback that sets a flag if it is ever reached. The fixture saves the SIGTERM action
 * before each test and restores it afterwards, and it shortens the event manager's throttle
 * timing.
 */
#include "app-entry/CLyApp.h"

#include <Elementary.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app-assist/WNaviframeController.h"
#include "app-assist/WWindowController.h"
#include "codec/Bitmap.h"
#include "codec/DecodeBudget.h"
#include "common/CLyAppData.h"
#include "common/CLyEvent.h"
#include "common/ILyEventListener.h"
#include "manager/CLyEventManager.h"
#include "model/CLyImageDecoderThread.h"
#include "model/ILyMultiGridListener.h"
#include "platform/app_private.h"
#include "platform/core/CLyStopRequest.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using pictavo::test::LogCapture;

namespace {

// Runs steps on the application's main loop, one after another with the
// given delays; the last step should end the application.
struct Script {
  // Each pair holds a delay in seconds and an action; the delay counts from the end of the step
  // before it, or from start() for the first.
  std::vector<std::pair<double, std::function<void()>>> steps;
  // Index of the step that the pending timer will run.
  size_t next = 0;
  // Null before start() and after the last step has run, so the destructor deletes only a timer
  // that has not fired.
  Ecore_Timer* pending = nullptr;

  // A step not reached when the test ends (the program ended sooner) must
  // not fire later, in another test or at shutdown.
  ~Script() {
    if (pending) ecore_timer_del(pending);
  }
  // Clears pending before running the step, because the timer that called it is removed on return.
  // The next timer is added only after the step returns, so a step that spins the loop cannot
  // overlap the next one.
  static Eina_Bool tick(void* data) {
    auto* script = static_cast<Script*>(data);
    script->pending = nullptr;
    script->steps[script->next].second();
    ++script->next;
    if (script->next < script->steps.size()) {
      script->pending = ecore_timer_add(script->steps[script->next].first, tick, script);
    }
    return ECORE_CALLBACK_CANCEL;
  }
  // Expects at least one step: steps[0] is read unchecked.
  void start() { pending = ecore_timer_add(steps[0].first, tick, this); }
};

// Runs afterCreate even when the base onCreate fails, and still returns the base result.
class TestApp : public CLyApp {
 public:
  std::function<void()> afterCreate;

 protected:
  bool onCreate() override {
    bool ok = CLyApp::onCreate();
    if (afterCreate) afterCreate();
    return ok;
  }
};

// With sequence set, also writes "event N" into a log shared with other callbacks, so a test can
// check their order.
struct Recorder : ILyEventListener {
  std::vector<int> types;
  std::vector<std::string>* sequence = nullptr;
  void onEvent(const CLyEvent& event) override {
    types.push_back(event.type);
    if (sequence) sequence->push_back("event " + std::to_string(event.type));
  }
};

class CLyAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::ensureElm();
    struct sigaction current = {};
    // Saves the current SIGTERM action so that a test changing it with signal() does not leak into
    // later tests.
    sigaction(SIGTERM, nullptr, &mSavedTerm);
    (void)current;
    CLyEventManager::getInstance()->setThrottleTimeScale(0.01);
  }
  void TearDown() override {
    sigaction(SIGTERM, &mSavedTerm, nullptr);
    // A throttle window still open at the end of a test is closed so that it does not carry into
    // the next one.
    if (CLyEventManager::getInstance()->getThrottleInterval() != 0)
      CLyEventManager::getInstance()->endThrottleWindow();
  }
  struct sigaction mSavedTerm = {};
};

}  // namespace

TEST_F(CLyAppTest, StartsWithWindowThemeAndTextDomain) {
  // A save killed midway left its temporary file in the album folder: the
  // next start removes it.
  pictavo::test::TempDir pictures;
  const char* before = getenv("XDG_PICTURES_DIR");
  const std::string savedPictures = before ? before : "";
  setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
  const std::string album = pictures.path() + "/DCIM/Collage";
  ASSERT_EQ(system(("mkdir -p '" + album + "'").c_str()), 0);
  // The child exits at once and is reaped, so the pid written into the leftover's name belongs to
  // no running process.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string leftover = album + "/.2024-01-01 10.00.00.jpg.part-" + std::to_string(gone) + "-0.jpg";
  ASSERT_TRUE(pictavo::test::writeFileBytes(leftover, "partial"));
  TestApp app;
  bool checked = false;
  Script script;
  script.steps = {
      {0.2,
       [&] {
         app_assist::WWindowController* window = app.getWindowController();
         ASSERT_NE(window, nullptr);
         Evas_Object* win = window->getEvasObj();
         EXPECT_STREQ(elm_win_title_get(win), "pictavo");
         EXPECT_DOUBLE_EQ(elm_app_base_scale_get(), 2.6);
         EXPECT_EQ(CLyAppData::getInstance()->getWindowController(), window);
         EXPECT_NE(CLyAppData::getInstance()->getColorTable(), nullptr);
         EXPECT_NE(CLyAppData::getInstance()->getFontTable(), nullptr);
         EXPECT_EQ(elm_win_indicator_opacity_get(win), ELM_WIN_INDICATOR_TRANSPARENT);
         ASSERT_NE(window->getConformant(), nullptr);
         EXPECT_EQ(evas_object_data_get(window->getConformant(), "overlap"), reinterpret_cast<void*>(1));
         auto* naviframe = dynamic_cast<app_assist::WNaviframeController*>(window->getBaseViewController());
         ASSERT_NE(naviframe, nullptr);
         // The first launch request put a page up.
         EXPECT_NE(naviframe->getTopViewController(), nullptr);
         const char* domain = bindtextdomain("pictavo", nullptr);
         ASSERT_NE(domain, nullptr);
         EXPECT_NE(std::string(domain).find("locale"), std::string::npos);
         checked = true;
       }},
      {0.0, [] { ui_app_exit(); }}};
  app.afterCreate = [&] { script.start(); };
  LogCapture log;
  // Starts with no command line, like a start from the home screen, which the log check below
  // expects.
  EXPECT_EQ(app.run(0, nullptr), 0);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(log.contains("Caller is Homescreen"));
  // Terminate let the application data go.
  EXPECT_FALSE(CLyAppData::hasInstance());
  // A nonzero result means the leftover temporary file is gone after the run.
  EXPECT_NE(access(leftover.c_str(), F_OK), 0);
  if (savedPictures.empty())
    unsetenv("XDG_PICTURES_DIR");
  else
    setenv("XDG_PICTURES_DIR", savedPictures.c_str(), 1);
}

// SIGTERM ends the main loop and stops every decode: a decoder thread
// that is still busy (here: waiting for a budget held by the test) ends at
// once instead of holding the program up.
TEST_F(CLyAppTest, SigtermEndsTheProgramAndItsDecodes) {
  // The default disposition is set first, so the app's own SIGTERM handling applies instead of the
  // ignore case tested below.
  signal(SIGTERM, SIG_DFL);
  pictavo::test::TempDir dir;
  ASSERT_TRUE(pictavo::test::writeJpeg(dir.file("a.jpg"), 800, 600, pictavo::test::quadrants(800, 600)));
  struct Listener : ILyMultiGridListener {
    std::atomic<int> calls{0};
    std::atomic<int> reason{DECODE_OK};
    void onInvalidateMultiGrid(int, Bitmap* bitmap) override {
      delete bitmap;
      ++calls;
    }
    void onDecodeRefused(int, DecodeStatus why) override { reason = why; }
  } listener;
  // Reserving the whole decode budget for the test's lifetime keeps the decoder thread waiting, so
  // only the stop request can end it.
  BitmapFactory::DecodeReservation all(BitmapFactory::DecodeBudget::instance().capacity(), nullptr);
  auto decoder = std::make_unique<CLyImageDecoderThread>();
  TestApp app;
  bool fallback = false;
  Script script;
  // The second step, 3 s later, runs only if SIGTERM failed to end the main loop.
  script.steps = {{0.2, [] { raise(SIGTERM); }}, {3.0, [&] {
                                                    fallback = true;
                                                    ui_app_exit();
                                                  }}};
  app.afterCreate = [&] {
    decoder->set(0, dir.file("a.jpg"), &listener);
    decoder->start();
    script.start();
  };
  EXPECT_EQ(app.run(0, nullptr), 0);
  EXPECT_FALSE(fallback) << "SIGTERM should have ended the main loop";
  EXPECT_TRUE(CLyStopRequest::isRequested());
  // The decoder ends with exactly one invalidate call and the cancelled reason, not a decoded
  // picture.
  decoder.reset();  // joins
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(listener.reason, DECODE_CANCELLED);
  // The stop request stays set after the run; clearing it keeps later tests and decodes
  // unaffected.
  CLyStopRequest::clear();
}

TEST_F(CLyAppTest, SigtermWhileIgnoredKeepsTheProgramRunning) {
  // An ignored SIGTERM must stay ignored, so the raise below must not stop the loop before the 0.5
  // s step.
  signal(SIGTERM, SIG_IGN);
  TestApp app;
  bool stillRunning = false;
  Script script;
  script.steps = {{0.2, [] { raise(SIGTERM); }}, {0.5, [&] {
                                                    stillRunning = true;
                                                    ui_app_exit();
                                                  }}};
  app.afterCreate = [&] { script.start(); };
  LogCapture log;
  EXPECT_EQ(app.run(0, nullptr), 0);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(log.contains("SIGTERM stays ignored"));
  struct sigaction current = {};
  sigaction(SIGTERM, nullptr, &current);
  // The app leaves the ignore disposition in place instead of installing its own handler.
  EXPECT_EQ(current.sa_handler, SIG_IGN);
}

TEST_F(CLyAppTest, SystemEventsReachTheBus) {
  TestApp app;
  Recorder recorder;
  std::vector<std::string> sequence;
  recorder.sequence = &sequence;
  CLyEventManager::getInstance()->attach(&recorder);
  Script script;
  script.steps = {{0.1,
                   [&] {
                     // This window callback records when the language has actually been set, so
                     // its order against the Recorder's entry can be checked.
                     evas_object_smart_callback_add(
                         app.getWindowController()->getEvasObj(), "language,changed",
                         [](void* data, Evas_Object*, void*) {
                           static_cast<std::vector<std::string>*>(data)->push_back("language set");
                         },
                         &sequence);
                     ui_app_raise_event(APP_EVENT_LANGUAGE_CHANGED, "de_DE");
                   }},
                  {0.1, [] { ui_app_raise_event(APP_EVENT_LOW_MEMORY, nullptr); }},
                  {0.1, [] { ui_app_exit(); }}};
  app.afterCreate = [&] { script.start(); };
  EXPECT_EQ(app.run(0, nullptr), 0);
  CLyEventManager::getInstance()->detach(&recorder);
  ASSERT_GE(recorder.types.size(), 2u);
  EXPECT_EQ(recorder.types[0], CLyEvent::LANGUAGE_CHANGED);
  EXPECT_EQ(recorder.types[1], CLyEvent::LOW_MEMORY);
  // The listeners hear of the change after the language was set.
  ASSERT_GE(sequence.size(), 2u);
  EXPECT_EQ(sequence[0], "language set");
  // The Recorder's entry for the language event must follow the window's callback.
  EXPECT_EQ(sequence[1], "event 2");
}

TEST_F(CLyAppTest, PopOfTheOnlyScreenEndsTheProgram) {
  TestApp app;
  bool fallback = false;
  Script script;
  script.steps = {{0.2,
                   [&] {
                     auto* naviframe = dynamic_cast<app_assist::WNaviframeController*>(
                         app.getWindowController()->getBaseViewController());
                     ASSERT_NE(naviframe, nullptr);
                     // Pops the only page on the naviframe, which must end the program without the
                     // fallback step.
                     elm_naviframe_item_pop(naviframe->getEvasObj());
                   }},
                  {3.0, [&] {
                     fallback = true;
                     ui_app_exit();
                   }}};
  app.afterCreate = [&] { script.start(); };
  EXPECT_EQ(app.run(0, nullptr), 0);
  EXPECT_FALSE(fallback);
}
