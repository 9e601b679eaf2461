/*
 * Tests the usage-log manager singleton against a log store whose location comes from the
 * PICTAVO_USAGE_LOG_DB environment variable, and reads stored records back through
 * brelmo_log_list. The fixture destroys the singleton before and after each test, and each test
 * sets the variable before its first getInstance call, so every test works on its own store.
 */
#include "misc/CLyLogManager.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

using pictavo::test::ScopedEnv;

namespace {

class CLyLogManagerTest : public ::testing::Test {
 protected:
  // Dropping any instance left by an earlier test makes the next getInstance build a new manager
  // under this test's environment.
  void SetUp() override { CLyLogManager::destroyInstance(); }
  void TearDown() override { CLyLogManager::destroyInstance(); }
  // Per-test temporary folder that holds the log database file.
  pictavo::test::TempDir mDir;
};

}  // namespace

// Records carry the application, the feature and the extra text if any; a
// record without a feature is refused.
TEST_F(CLyLogManagerTest, RecordsReadBackWithAndWithoutExtra) {
  ScopedEnv db("PICTAVO_USAGE_LOG_DB", mDir.file("usage.db").c_str());
  CLyLogManager* manager = CLyLogManager::getInstance();
  EXPECT_TRUE(manager->insertLog(LY_LOG_FEATURE_COLLAGE, "4-2", nullptr));
  EXPECT_TRUE(manager->insertLog(LY_LOG_FEATURE_REPLACE_OR_EFFECT, LY_LOG_EXTRA_EFFECT, nullptr));
  EXPECT_TRUE(manager->insertLog("PLAIN", nullptr, nullptr));
  // A null feature is refused, so the store ends up with three records rather than four.
  EXPECT_FALSE(manager->insertLog(nullptr, "x", nullptr));
  brelmo_log_record_s* records = nullptr;
  size_t count = 0;
  // Records come back in insertion order, as the indexes below rely on, and the caller must free
  // them with brelmo_log_free_records.
  ASSERT_EQ(brelmo_log_list(&records, &count), BRELMO_LOG_ERROR_NONE);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(records[0].app_id, "com.brelmo.pictavo");
  EXPECT_STREQ(records[0].feature, "CLAY");
  EXPECT_STREQ(records[0].extra, "4-2");
  EXPECT_EQ(records[0].value, nullptr);
  EXPECT_STREQ(records[0].uri, LY_LOG_URI);
  EXPECT_STREQ(records[1].extra, "EFFE");
  EXPECT_STREQ(records[2].feature, "PLAIN");
  // A null extra stays null in the store instead of becoming an empty string.
  EXPECT_EQ(records[2].extra, nullptr);
  brelmo_log_free_records(records, count);
}

TEST_F(CLyLogManagerTest, FailedCreationMakesEveryInsertFailWithoutTouchingTheStore) {
  // The parent folders do not exist, so the store cannot be created there.
  ScopedEnv db("PICTAVO_USAGE_LOG_DB", mDir.file("missing/folder/usage.db").c_str());
  pictavo::test::LogCapture log;
  EXPECT_FALSE(CLyLogManager::getInstance()->insertLog(LY_LOG_FEATURE_COLLAGE, "2-0", nullptr));
  // Neither message appears, which shows the insert gives up before building a bundle or writing
  // to the store.
  EXPECT_FALSE(log.contains("bundle_create") || log.contains("insert failed"));
  CLyLogManager::destroyInstance();
}
