#include <cstdio>
#include <string>

#include "app-entry/CLyApp.h"
#include "app-entry/CLyDumpStateCommand.h"
#include "app-entry/CLyHelpCommand.h"
#include "app-entry/CLyProcessSetup.h"
#include "app-entry/CLyRenderCommand.h"
#include "app-entry/CLyScreenshotCommand.h"
#include "app-entry/CLyUiDump.h"
#include "common/CLyAppData.h"
#include "model/CLyDecodePrefetch.h"
#include "platform/app_instance.h"
#include "platform/app_launch.h"
#include "platform/core/CLyLog.h"

int main(int argc, char** argv) {
  if (isHelpRequest(argc, argv)) return runHelpCommand(argc, argv);
  CLyProcessSetup::ignoreFileSizeSignal();
  // The headless render command never starts the application.
  if (argc > 1 && std::string(argv[1]) == "--render") return runRenderCommand(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--dump-state") return runDumpStateCommand(argc, argv);
  std::string notice;
  const bool homeOk = CLyProcessSetup::ensureUsableHome(notice);
  if (!notice.empty()) {
    fprintf(stderr, "pictavo: %s\n", notice.c_str());
    LYLOG_W("%s", notice.c_str());
  }
  if (!homeOk) return 1;
  if (argc > 1 && std::string(argv[1]) == "--screenshot") return runScreenshotCommand(argc, argv);
  // A running instance takes the photos of a later start, as on the device.
  if (app_instance_claim_or_hand_off(argc, argv) == AppInstanceRole::HANDED_OFF) return 0;
  // The photos decode while the toolkit and the screen come up.
  float maxW = 0, maxH = 0;
  CLyAppData::maxDecodingSizeFor(0, 0, &maxW, &maxH);
  CLyDecodePrefetch::getInstance().start(app_launch_paths(argc, argv), maxW, maxH);
  int result;
  if (CLyUiDumpApp::dumpPath()) {
    CLyUiDumpApp app;
    result = app.run(argc, argv);
  } else {
    CLyApp app;
    result = app.run(argc, argv);
  }
  LYLOG_W("app return=%d", result);
  return result;
}
