/*
 * Tests the key-value bundle and the usage log manager, which stores bundles as records in a
 * database file named by an environment variable. A bundle keeps unique keys in insertion order.
 * The manager accepts a bundle with app_id and feature under the expected content URI. The list
 * call reads the records back in id order, to be freed together with their count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/brelmo_log.h"
#include "platform/bundle.h"
#include "tests/support/TestSupport.h"

namespace {

const char* kUri = "content://com.brelmo.logprovider/log/use_app_feature_survey";

// Add results are ignored, so a repeated key in the list would keep its first value, because
// duplicates are refused.
bundle* bundleOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  bundle* b = bundle_create();
  for (const auto& [key, value] : pairs) bundle_add_str(b, key, value);
  return b;
}

}  // namespace

TEST(BundleTest, KeepsPairsInOrderAndRefusesDuplicates) {
  bundle* b = bundleOf({{"app_id", "x"}, {"feature", "CLAY"}});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(bundle_add_str(b, "feature", "RPEF"), BUNDLE_ERROR_KEY_EXISTS);
  EXPECT_EQ(bundle_add_str(b, nullptr, "v"), BUNDLE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(bundle_add_str(b, "k", nullptr), BUNDLE_ERROR_INVALID_PARAMETER);
  char* value = nullptr;
  EXPECT_EQ(bundle_get_str(b, "feature", &value), BUNDLE_ERROR_NONE);
  EXPECT_STREQ(value, "CLAY");
  EXPECT_EQ(bundle_get_str(b, "extra", &value), BUNDLE_ERROR_KEY_NOT_AVAILABLE);
  // The miss resets the out pointer that still held "CLAY".
  EXPECT_EQ(value, nullptr);
  std::vector<std::string> pairs;
  bundle_foreach_str(
      b,
      [](const char* key, const char* v, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(key) + "=" + v);
      },
      &pairs);
  EXPECT_EQ(pairs, (std::vector<std::string>{"app_id=x", "feature=CLAY"}));
  EXPECT_EQ(bundle_get_count(b), 2);
  EXPECT_EQ(bundle_free(b), BUNDLE_ERROR_NONE);
  EXPECT_EQ(bundle_free(nullptr), BUNDLE_ERROR_INVALID_PARAMETER);
}

// Complete records read back in order (with their value, and a callback
// told the result); incomplete ones are refused, and a store that cannot
// be made fails the manager.
TEST(UsageLogStoreTest, CompleteRecordsReadBackAndIncompleteOnesAreRefused) {
  pictavo::test::TempDir dir;
  pictavo::test::ScopedEnv db("PICTAVO_USAGE_LOG_DB", dir.file("usage.db").c_str());
  brelmo_log_manager_h handle = nullptr;
  ASSERT_EQ(brelmo_log_manager_create(&handle), BRELMO_LOG_ERROR_NONE);
  int called = -1;
  bundle* b = bundleOf({{"app_id", "com.brelmo.pictavo"}, {"feature", "RPEF"}, {"value", "7"}});
  // The callback has already run when insert returns, since called is checked right after.
  EXPECT_EQ(brelmo_log_manager_insert(
                handle, kUri, b, [](int result, void* data) { *static_cast<int*>(data) = result; }, &called),
            BRELMO_LOG_ERROR_NONE);
  EXPECT_EQ(called, BRELMO_LOG_ERROR_NONE);
  bundle_free(b);
  b = bundleOf({{"app_id", "com.brelmo.pictavo"}});
  // Without feature the record is incomplete and refused; adding it below makes the same bundle
  // acceptable.
  EXPECT_EQ(brelmo_log_manager_insert(handle, kUri, b, nullptr, nullptr), BRELMO_LOG_ERROR_INVALID_PARAMETER);
  bundle_add_str(b, "feature", "CLAY");
  EXPECT_EQ(brelmo_log_manager_insert(handle, "http://example.com/log", b, nullptr, nullptr),
            BRELMO_LOG_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(brelmo_log_manager_insert(handle, nullptr, b, nullptr, nullptr),
            BRELMO_LOG_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(brelmo_log_manager_insert(nullptr, kUri, b, nullptr, nullptr),
            BRELMO_LOG_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(brelmo_log_manager_insert(handle, kUri, nullptr, nullptr, nullptr),
            BRELMO_LOG_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(brelmo_log_manager_insert(handle, kUri, b, nullptr, nullptr), BRELMO_LOG_ERROR_NONE);
  bundle_free(b);
  // The handle is destroyed before listing, because the list call reads the file without one.
  EXPECT_EQ(brelmo_log_manager_destroy(handle), BRELMO_LOG_ERROR_NONE);
  brelmo_log_record_s* records = nullptr;
  size_t count = 0;
  ASSERT_EQ(brelmo_log_list(&records, &count), BRELMO_LOG_ERROR_NONE);
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(records[0].uri, kUri);
  EXPECT_STREQ(records[0].value, "7");
  // Keys missing from the bundle come back as null fields.
  EXPECT_EQ(records[0].extra, nullptr);
  EXPECT_GT(records[0].time, 0);
  EXPECT_STREQ(records[1].feature, "CLAY");
  EXPECT_EQ(records[1].value, nullptr);
  EXPECT_LT(records[0].id, records[1].id);
  brelmo_log_free_records(records, count);
  EXPECT_EQ(brelmo_log_manager_create(nullptr), BRELMO_LOG_ERROR_INVALID_PARAMETER);
  pictavo::test::ScopedEnv broken("PICTAVO_USAGE_LOG_DB", dir.file("no/such/folder/usage.db").c_str());
  // The handle is reset so the null check below proves that the failed create left it null.
  handle = nullptr;
  EXPECT_NE(brelmo_log_manager_create(&handle), BRELMO_LOG_ERROR_NONE);
  EXPECT_EQ(handle, nullptr);
}
