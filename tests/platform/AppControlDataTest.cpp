/*
 * Tests the request handle as a data container: field setters and getters, extra data stored as
 * single strings or string arrays, refusal of bad arguments, and building a launch request from a
 * command line. Getters hand back malloc'd strings, so the helpers turn each result into a
 * std::string and free it, which lets every check compare plain values. Errors from the array
 * getter become a bracketed code string, so an error and a real result can be compared in one
 * expectation. Each test makes its own handles through Request, which destroys them at scope end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app_control.h"
#include "platform/app_control_private.h"

namespace {

using Strings = std::vector<std::string>;

// Owns and frees the malloc'd result; a null pointer becomes the literal "(null)", so an unset
// field compares equal to that text.
std::string take(char* text) {
  std::string result = text ? text : "(null)";
  free(text);
  return result;
}

// The string of a getter, "(null)" when unset.
template <typename Get>
std::string get(app_control_h h, Get getter) {
  char* out = nullptr;
  // The getter's return code is ignored; if the getter fails it leaves `out` null, which also
  // reads as "(null)".
  getter(h, &out);
  return take(out);
}

// The array under `key`, or {"<error>"} with the error code.
Strings array(app_control_h h, const char* key) {
  char** values = nullptr;
  int length = 0;
  const int rc = app_control_get_extra_data_array(h, key, &values, &length);
  // For example, a missing key gives {"<" + the key-not-found code + ">"}, a one-element vector
  // that no stored array in these tests equals.
  if (rc != APP_CONTROL_ERROR_NONE) return {"<" + std::to_string(rc) + ">"};
  Strings result;
  // Each element is freed by take, and null entries come back as "(null)"; the outer array is
  // freed separately below.
  for (int i = 0; i < length; ++i) result.push_back(take(values[i]));
  free(values);
  return result;
}

// RAII holder. A failed create is only reported, and the test goes on with a possibly null handle.
struct Request {
  app_control_h h = nullptr;
  Request() { EXPECT_EQ(app_control_create(&h), APP_CONTROL_ERROR_NONE); }
  // Destroying a null handle only returns an error code, as the bad-argument test checks.
  ~Request() { app_control_destroy(h); }
};

}  // namespace

TEST(AppControlData, FieldsRoundTripClearAndCloneIndependently) {
  Request r;
  EXPECT_EQ(get(r.h, app_control_get_operation), "(null)");
  EXPECT_EQ(app_control_set_operation(r.h, APP_CONTROL_OPERATION_PICK), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(app_control_set_app_id(r.h, "org.example.picker"), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(app_control_set_uri(r.h, "file:///tmp/a.jpg"), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(app_control_set_launch_mode(r.h, APP_CONTROL_LAUNCH_MODE_GROUP), APP_CONTROL_ERROR_NONE);
  const char* paths[] = {"/a.jpg", "/b.jpg"};
  // The return code is unchecked here; reading the array back from the clone shows that it was
  // stored.
  app_control_add_extra_data_array(r.h, APP_CONTROL_DATA_SELECTED, paths, 2);
  app_control_h copy = nullptr;
  // The clone is taken after every field is set and before the original changes, so the later
  // edits show whether the two handles share storage.
  ASSERT_EQ(app_control_clone(&copy, r.h), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(get(r.h, app_control_get_operation), APP_CONTROL_OPERATION_PICK);
  EXPECT_EQ(get(r.h, app_control_get_app_id), "org.example.picker");
  app_control_launch_mode_e mode;
  app_control_get_launch_mode(r.h, &mode);
  EXPECT_EQ(mode, APP_CONTROL_LAUNCH_MODE_GROUP);
  // Passing null clears the field, so the getter then yields null.
  EXPECT_EQ(app_control_set_uri(r.h, nullptr), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(get(r.h, app_control_get_uri), "(null)");
  EXPECT_EQ(get(r.h, app_control_get_caller), "(null)");  // a request made here has no caller
  // The clone keeps what the original then loses.
  app_control_remove_extra_data(r.h, APP_CONTROL_DATA_SELECTED);
  // The URI was cleared on the original after cloning, and the array and operation are cleared
  // now, yet the copy still returns all of them below.
  app_control_set_operation(r.h, nullptr);
  EXPECT_EQ(array(copy, APP_CONTROL_DATA_SELECTED), (Strings{"/a.jpg", "/b.jpg"}));
  EXPECT_EQ(get(copy, app_control_get_uri), "file:///tmp/a.jpg");
  // The copy is not held by a Request, so it must be destroyed by hand.
  app_control_destroy(copy);
}

TEST(AppControlData, ExtrasKeepTypesNullEntriesAndShortKeys) {
  Request r;
  // The null middle entry is kept as an entry and reads back as "(null)".
  const char* paths[] = {"/a.jpg", nullptr, "/c.png"};
  ASSERT_EQ(app_control_add_extra_data_array(r.h, APP_CONTROL_DATA_SELECTED, paths, 3),
            APP_CONTROL_ERROR_NONE);
  ASSERT_EQ(app_control_add_extra_data(r.h, "max-count", "6"), APP_CONTROL_ERROR_NONE);
  // The short form names the same entry.
  EXPECT_EQ(array(r.h, "appcontrol/data/selected"), (Strings{"/a.jpg", "(null)", "/c.png"}));
  char* single = nullptr;
  // Asking for a single string under an array key is a type error, and the array getter refuses a
  // string key the same way.
  EXPECT_EQ(app_control_get_extra_data(r.h, APP_CONTROL_DATA_SELECTED, &single),
            APP_CONTROL_ERROR_INVALID_DATA_TYPE);
  EXPECT_EQ(array(r.h, "max-count"),
            (Strings{"<" + std::to_string(APP_CONTROL_ERROR_INVALID_DATA_TYPE) + ">"}));
  EXPECT_EQ(app_control_get_extra_data(r.h, "max-count", &single), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(take(single), "6");
  bool isArray = false;
  // The return code is ignored; the flag is read through the short key.
  app_control_is_extra_data_array(r.h, "appcontrol/data/selected", &isArray);
  EXPECT_TRUE(isArray);
  // Replacing changes the type; removing twice reports the missing key.
  ASSERT_EQ(app_control_add_extra_data(r.h, APP_CONTROL_DATA_SELECTED, "/only.jpg"), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(app_control_get_extra_data(r.h, APP_CONTROL_DATA_SELECTED, &single), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(take(single), "/only.jpg");
  EXPECT_EQ(app_control_remove_extra_data(r.h, "max-count"), APP_CONTROL_ERROR_NONE);
  // The first removal succeeded, so the second finds nothing.
  EXPECT_EQ(app_control_remove_extra_data(r.h, "max-count"), APP_CONTROL_ERROR_KEY_NOT_FOUND);
  EXPECT_EQ(app_control_get_extra_data(r.h, "max-count", &single), APP_CONTROL_ERROR_KEY_NOT_FOUND);
  // An empty array is still an array.
  ASSERT_EQ(app_control_add_extra_data_array(r.h, "empty", paths, 0), APP_CONTROL_ERROR_NONE);
  EXPECT_EQ(array(r.h, "empty"), Strings{});
  std::vector<std::string> keys;
  // A captureless lambda converts to the plain callback pointer; `keys` travels as the void* user
  // data.
  app_control_foreach_extra_data(
      r.h,
      [](app_control_h, const char* key, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(key);
        // Returning true keeps the iteration going.
        return true;
      },
      &keys);
  // Two keys remain: the selected entry, now a string, and "empty"; "max-count" was removed.
  EXPECT_EQ(keys.size(), 2u);
}

TEST(AppControlData, BadArgumentsAreRefused) {
  Request r;
  char* out = nullptr;
  char** values = nullptr;
  int length = 0;
  const char* one[] = {"x"};
  EXPECT_EQ(app_control_create(nullptr), APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_destroy(nullptr), APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_set_operation(nullptr, "x"), APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_get_operation(r.h, nullptr), APP_CONTROL_ERROR_INVALID_PARAMETER);
  // A null key and an empty key are refused alike.
  for (const char* key : {(const char*)nullptr, ""})
    EXPECT_EQ(app_control_add_extra_data(r.h, key, "v"), APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_add_extra_data(r.h, "k", nullptr), APP_CONTROL_ERROR_INVALID_PARAMETER);
  // This key is refused with a code of its own, not as a bad parameter.
  EXPECT_EQ(app_control_add_extra_data(r.h, "__reserved", "v"), APP_CONTROL_ERROR_KEY_REJECTED);
  EXPECT_EQ(app_control_add_extra_data_array(r.h, "k", nullptr, 2), APP_CONTROL_ERROR_INVALID_PARAMETER);
  // A negative length is refused even though the array pointer is valid.
  EXPECT_EQ(app_control_add_extra_data_array(r.h, "k", one, -1), APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_get_extra_data_array(r.h, "k", &values, nullptr),
            APP_CONTROL_ERROR_INVALID_PARAMETER);
  // With every argument valid, only the missing key is reported.
  EXPECT_EQ(app_control_get_extra_data_array(r.h, "k", &values, &length), APP_CONTROL_ERROR_KEY_NOT_FOUND);
  EXPECT_EQ(app_control_get_extra_data(nullptr, "k", &out), APP_CONTROL_ERROR_INVALID_PARAMETER);
  // An enum value built by a cast is refused.
  EXPECT_EQ(app_control_set_launch_mode(r.h, static_cast<app_control_launch_mode_e>(7)),
            APP_CONTROL_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_control_clone(nullptr, r.h), APP_CONTROL_ERROR_INVALID_PARAMETER);
}

// Paths made absolute (options and empty arguments skipped, "--" ends the
// options) come from the gallery; without paths, the home screen.
TEST(AppControlData, LaunchRequestFromTheCommandLine) {
  // Relative paths are expected back as this directory plus the path, with "./" dropped.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // These eight arguments yield three paths: the options, the "--" marker and the empty string are
  // skipped, and "-odd.jpg" counts as a path because it follows "--".
  std::vector<std::string> args = {"pictavo", "--engine=x", "./rel.jpg", "/abs/b.png",
                                   "-v",      "--",         "-odd.jpg",  ""};
  std::vector<char*> argv;
  // The pointers point into `args`, which must outlive the call; the array ends with null, as a
  // real argv does.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  app_control_h request = app_control_create_launch_request(static_cast<int>(args.size()), argv.data());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(array(request, APP_CONTROL_DATA_SELECTED),
            (Strings{std::string(cwd) + "/rel.jpg", "/abs/b.png", std::string(cwd) + "/-odd.jpg"}));
  // A request that carries paths names the gallery as its caller.
  EXPECT_EQ(get(request, app_control_get_caller), APP_CONTROL_GALLERY_APP_ID);
  app_control_destroy(request);
  // With argc 1 only the program name is seen, so there is no caller and no selected entry.
  request = app_control_create_launch_request(1, argv.data());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(get(request, app_control_get_caller), "(null)");
  EXPECT_EQ(array(request, APP_CONTROL_DATA_SELECTED),
            (Strings{"<" + std::to_string(APP_CONTROL_ERROR_KEY_NOT_FOUND) + ">"}));
  app_control_destroy(request);
  // Even with no arguments at all a handle is returned.
  request = app_control_create_launch_request(0, nullptr);
  ASSERT_NE(request, nullptr);
  app_control_destroy(request);
}
