/*
 * Checks the logging macros' line format, dlog_print's priority filter and return values, WASSERT
 * through the test's assert handler, and the resource path taken from PICTAVO_RES_DIR. LogCapture
 * collects the lines written while it lives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/CLyLog.h"
#include "platform/core/app_common.h"
#include "tests/support/TestSupport.h"

using pictavo::test::LogCapture;

TEST(Log, LinesCarrySourceFunctionLineAndCriticalPrefixAndObeyThePriority) {
  LogCapture capture;
  LYLOG_E("boom %d", 7);
  LYLOG_W("trace");
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  // rfind at position 0 tests that the line starts with the file and function prefix.
  EXPECT_EQ(lines[0].rfind("LogTest.cpp: TestBody(", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(") > * Critical * boom 7"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(") > trace"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("Critical"), std::string::npos);
  // Saved and restored at the end so other tests keep the priority they expect.
  const log_priority saved = dlog_get_min_priority();
  dlog_set_min_priority(DLOG_SILENT);
  // A filtered message still returns DLOG_ERROR_NONE.
  EXPECT_EQ(dlog_print(DLOG_ERROR, "PICTAVO", "%s", "hidden"), DLOG_ERROR_NONE);
  dlog_set_min_priority(DLOG_VERBOSE);
  // 5 is the length of "shown".
  EXPECT_EQ(dlog_print(DLOG_ERROR, "PICTAVO", "%s", "shown"), 5);
  EXPECT_EQ(dlog_print(DLOG_ERROR, nullptr, "x"), DLOG_ERROR_INVALID_PARAMETER);
  dlog_set_min_priority(saved);
}

TEST(Log, AssertLogsTheConditionThenStopsTheProgram) {
  LogCapture capture;
  int value = 3;
  // The test's handler turns the failed assertion into an AssertionFired exception, and the line
  // is logged first.
  EXPECT_THROW(WASSERT(value == 4), pictavo::test::AssertionFired);
  EXPECT_TRUE(capture.contains("* Critical * WASSERT! value == 4"));
  EXPECT_THROW(WASSERT_MSG(value == 5, "Failed to create %s", "thing"), pictavo::test::AssertionFired);
  EXPECT_TRUE(capture.contains("WASSERT! Failed to create thing"));
  EXPECT_NO_THROW(WASSERT(value == 3));
  // EXPECT_DEATH runs the block in a child process, so clearing the handler there leaves this
  // process's handler in place.
  EXPECT_DEATH(
      {
        pictavo::setAssertHandler(nullptr);  // without a handler
        WASSERT(1 == 2);
      },
      "");
}

TEST(ResourcePath, EnvironmentOverridesAndEndsWithSlash) {
  pictavo::test::TempDir dir;
  pictavo::test::ScopedEnv res("PICTAVO_RES_DIR", dir.path().c_str());
  char* path = app_get_resource_path();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir.path() + "/");
  free(path);
  setenv("PICTAVO_RES_DIR", (dir.path() + "/missing").c_str(), 1);
  // A directory that does not exist gives null instead of a path.
  EXPECT_EQ(app_get_resource_path(), nullptr);
}
