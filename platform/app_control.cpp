/*
 * Implements the request record passed between applications on the desktop: optional string fields
 * behind setters and getters, a map of extra data, and the launch request built from command-line
 * arguments. Getters hand back heap copies made with strdup or calloc, and the caller frees them
 * with free. Every extra-data call validates the key first. Keys are stored with the platform
 * prefix removed. Each extra is either a single value or an array, and each getter refuses the
 * other kind. The launch request stores the absolute paths of the non-option arguments as an array
 * under the selected-data key.
 */
#include "platform/app_control.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/app_control_private.h"
#include "platform/app_launch.h"
#include "platform/core/CLyLog.h"

namespace {

// A key that starts with this prefix is stored without it, so the same key with or without the
// prefix names one extra.
constexpr const char kPlatformPrefix[] = "http://tizen.org/";

// Returns null both for an unset field and when strdup fails; getField tells the two cases apart.
char* dupOrNull(const std::optional<std::string>& text) {
  return text ? strdup(text->c_str()) : nullptr;
}

// The field setters share this through a pointer to member. A null value unsets the field instead
// of storing an empty string, so the matching getter then yields null.
int setField(app_control_h app_control, std::optional<std::string> app_control_s::*field, const char* value) {
  if (!app_control) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  if (value)
    app_control->*field = std::string(value);
  else
    (app_control->*field).reset();
  return APP_CONTROL_ERROR_NONE;
}

// Whatever it returns in *value, the caller frees with free.
int getField(app_control_h app_control, std::optional<std::string> app_control_s::*field, char** value) {
  if (!app_control || !value) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  *value = dupOrNull(app_control->*field);
  // An unset field gives a null *value and success; a set field whose copy failed gives
  // out-of-memory.
  if ((app_control->*field) && !*value) return APP_CONTROL_ERROR_OUT_OF_MEMORY;
  return APP_CONTROL_ERROR_NONE;
}

int checkKey(app_control_h app_control, const char* key) {
  // Every extra-data call starts here, so this check also rejects a null request for all of them.
  if (!app_control || !key || !*key) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  // Keys starting with two underscores, such as "__x", are refused as reserved.
  if (strncmp(key, "__", 2) == 0) return APP_CONTROL_ERROR_KEY_REJECTED;
  return APP_CONTROL_ERROR_NONE;
}

// Called only after checkKey has passed, so key is non-null and non-empty; the lookup uses the
// normalized form.
const app_control_extra* findExtra(app_control_h app_control, const char* key) {
  auto it = app_control->extras.find(app_control_normalize_key(key));
  return it == app_control->extras.end() ? nullptr : &it->second;
}

// Joins a relative path to the working directory and drops leading "./" segments: in /home/u,
// "./a.jpg" becomes "/home/u/a.jpg". "../" segments are kept. If getcwd fails, the path is
// returned unchanged.
std::string absolutePath(const char* path) {
  if (path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  std::string result(cwd);
  if (result.back() != '/') result += '/';
  while (strncmp(path, "./", 2) == 0) path += 2;
  return result + path;
}

}  // namespace

std::string app_control_normalize_key(const char* key) {
  // sizeof minus one leaves out the terminator, so only the visible prefix characters are compared
  // and skipped.
  if (strncmp(key, kPlatformPrefix, sizeof kPlatformPrefix - 1) == 0) return key + sizeof kPlatformPrefix - 1;
  return key;
}

app_control_h app_control_new_record() {
  // Returns null on allocation failure instead of throwing; callers check for it.
  return new (std::nothrow) app_control_s();
}

int app_control_create(app_control_h* app_control) {
  if (!app_control) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  *app_control = app_control_new_record();
  if (!*app_control) {
    LYLOG_E("Out of memory");
    return APP_CONTROL_ERROR_OUT_OF_MEMORY;
  }
  return APP_CONTROL_ERROR_NONE;
}

int app_control_destroy(app_control_h app_control) {
  if (!app_control) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  delete app_control;
  return APP_CONTROL_ERROR_NONE;
}

int app_control_clone(app_control_h* clone, app_control_h app_control) {
  if (!clone || !app_control) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  *clone = new (std::nothrow) app_control_s(*app_control);
  if (!*clone) {
    LYLOG_E("Out of memory");
    return APP_CONTROL_ERROR_OUT_OF_MEMORY;
  }
  return APP_CONTROL_ERROR_NONE;
}

int app_control_set_operation(app_control_h app_control, const char* operation) {
  return setField(app_control, &app_control_s::operation, operation);
}
int app_control_get_operation(app_control_h app_control, char** operation) {
  return getField(app_control, &app_control_s::operation, operation);
}
int app_control_set_app_id(app_control_h app_control, const char* app_id) {
  return setField(app_control, &app_control_s::appId, app_id);
}
int app_control_get_app_id(app_control_h app_control, char** app_id) {
  return getField(app_control, &app_control_s::appId, app_id);
}
int app_control_set_uri(app_control_h app_control, const char* uri) {
  return setField(app_control, &app_control_s::uri, uri);
}
int app_control_get_uri(app_control_h app_control, char** uri) {
  return getField(app_control, &app_control_s::uri, uri);
}
int app_control_set_mime(app_control_h app_control, const char* mime) {
  return setField(app_control, &app_control_s::mime, mime);
}
int app_control_get_mime(app_control_h app_control, char** mime) {
  return getField(app_control, &app_control_s::mime, mime);
}
int app_control_get_caller(app_control_h app_control, char** id) {
  return getField(app_control, &app_control_s::caller, id);
}

int app_control_set_launch_mode(app_control_h app_control, app_control_launch_mode_e mode) {
  // Only the single and group modes are accepted; any other value leaves the mode unchanged.
  if (!app_control || (mode != APP_CONTROL_LAUNCH_MODE_SINGLE && mode != APP_CONTROL_LAUNCH_MODE_GROUP))
    return APP_CONTROL_ERROR_INVALID_PARAMETER;
  app_control->launchMode = mode;
  return APP_CONTROL_ERROR_NONE;
}

int app_control_get_launch_mode(app_control_h app_control, app_control_launch_mode_e* mode) {
  if (!app_control || !mode) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  *mode = app_control->launchMode;
  return APP_CONTROL_ERROR_NONE;
}

int app_control_is_reply_requested(app_control_h app_control, bool* requested) {
  if (!app_control || !requested) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  *requested = app_control->replyRequested;
  return APP_CONTROL_ERROR_NONE;
}

int app_control_add_extra_data(app_control_h app_control, const char* key, const char* value) {
  if (int err = checkKey(app_control, key)) return err;
  if (!value) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  app_control_extra extra;
  extra.values.emplace_back(std::string(value));
  // Replaces any entry already under the normalized key, whether it was an array or not, with a
  // single-value entry.
  app_control->extras[app_control_normalize_key(key)] = std::move(extra);
  return APP_CONTROL_ERROR_NONE;
}

int app_control_add_extra_data_array(app_control_h app_control, const char* key, const char* value[],
                                     int length) {
  if (int err = checkKey(app_control, key)) return err;
  // A zero length with a null array is accepted and stores an empty array.
  if (length < 0 || (length > 0 && !value)) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  app_control_extra extra;
  extra.isArray = true;
  extra.values.reserve(length);
  for (int i = 0; i < length; ++i) {
    // A null element is kept as an unset value, and the array getter returns it as a null pointer.
    if (value[i])
      extra.values.emplace_back(std::string(value[i]));
    else
      extra.values.emplace_back(std::nullopt);
  }
  app_control->extras[app_control_normalize_key(key)] = std::move(extra);
  return APP_CONTROL_ERROR_NONE;
}

int app_control_remove_extra_data(app_control_h app_control, const char* key) {
  if (int err = checkKey(app_control, key)) return err;
  // Reports key-not-found when nothing was stored under the normalized key.
  if (app_control->extras.erase(app_control_normalize_key(key)) == 0) return APP_CONTROL_ERROR_KEY_NOT_FOUND;
  return APP_CONTROL_ERROR_NONE;
}

int app_control_get_extra_data(app_control_h app_control, const char* key, char** value) {
  if (int err = checkKey(app_control, key)) return err;
  if (!value) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  const app_control_extra* extra = findExtra(app_control, key);
  if (!extra) return APP_CONTROL_ERROR_KEY_NOT_FOUND;
  // Arrays must be read with app_control_get_extra_data_array; asking this getter for one gives an
  // invalid data type.
  if (extra->isArray) return APP_CONTROL_ERROR_INVALID_DATA_TYPE;
  *value = dupOrNull(extra->values.front());
  return *value ? APP_CONTROL_ERROR_NONE : APP_CONTROL_ERROR_OUT_OF_MEMORY;
}

int app_control_get_extra_data_array(app_control_h app_control, const char* key, char*** value, int* length) {
  if (int err = checkKey(app_control, key)) return err;
  if (!value || !length) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  const app_control_extra* extra = findExtra(app_control, key);
  if (!extra) return APP_CONTROL_ERROR_KEY_NOT_FOUND;
  if (!extra->isArray) return APP_CONTROL_ERROR_INVALID_DATA_TYPE;
  const size_t count = extra->values.size();
  // One extra slot so that an empty array is still a valid allocation.
  char** array = static_cast<char**>(calloc(count + 1, sizeof(char*)));
  if (!array) return APP_CONTROL_ERROR_OUT_OF_MEMORY;
  for (size_t i = 0; i < count; ++i) {
    // An unset element stays null, as calloc left it.
    if (!extra->values[i]) continue;
    array[i] = strdup(extra->values[i]->c_str());
    if (!array[i]) {
      // On a failed copy, frees the strings copied so far and the array, and leaves *value and
      // *length untouched.
      for (size_t j = 0; j < i; ++j) free(array[j]);
      free(array);
      return APP_CONTROL_ERROR_OUT_OF_MEMORY;
    }
  }
  *value = array;
  *length = static_cast<int>(count);
  return APP_CONTROL_ERROR_NONE;
}

int app_control_is_extra_data_array(app_control_h app_control, const char* key, bool* array) {
  if (int err = checkKey(app_control, key)) return err;
  if (!array) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  const app_control_extra* extra = findExtra(app_control, key);
  if (!extra) return APP_CONTROL_ERROR_KEY_NOT_FOUND;
  *array = extra->isArray;
  return APP_CONTROL_ERROR_NONE;
}

int app_control_foreach_extra_data(app_control_h app_control, app_control_extra_data_cb callback,
                                   void* user_data) {
  if (!app_control || !callback) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  // The callback may change the request; walk a snapshot of the keys.
  std::vector<std::string> keys;
  for (const auto& entry : app_control->extras) keys.push_back(entry.first);
  // Stops at the first callback that returns false. A key that an earlier callback removed is
  // still passed, because the list was taken before the walk.
  for (const auto& key : keys)
    if (!callback(app_control, key.c_str(), user_data)) break;
  return APP_CONTROL_ERROR_NONE;
}

// Skips argv[0], empty arguments and arguments starting with '-' until a "--"; after it, every
// argument is a path. For "app -v a.jpg -- -b.jpg" the result is a.jpg and -b.jpg, both made
// absolute.
std::vector<std::string> app_control_paths_from_args(int argc, char** argv) {
  std::vector<std::string> paths;
  bool options = true;
  for (int i = 1; i < argc && argv; ++i) {
    const char* arg = argv[i];
    if (!arg || !*arg) continue;
    if (options && strcmp(arg, "--") == 0) {
      options = false;
      continue;
    }
    if (options && arg[0] == '-') continue;
    paths.push_back(absolutePath(arg));
  }
  return paths;
}

std::vector<std::string> app_launch_paths(int argc, char** argv) {
  return app_control_paths_from_args(argc, argv);
}

app_control_h app_control_create_launch_request_for_paths(const std::vector<std::string>& paths) {
  // Returns null when allocation fails; otherwise the caller owns the record.
  app_control_h request = app_control_new_record();
  if (!request) {
    LYLOG_E("Out of memory");
    return nullptr;
  }
  request->operation = APP_CONTROL_OPERATION_DEFAULT;
  // With no paths, the request carries only the default operation. With paths, it gets them as an
  // array extra, the gallery id as caller, and a reply request.
  if (!paths.empty()) {
    app_control_extra extra;
    extra.isArray = true;
    for (const auto& path : paths) extra.values.emplace_back(path);
    request->extras[app_control_normalize_key(APP_CONTROL_DATA_SELECTED)] = std::move(extra);
    request->caller = std::string(APP_CONTROL_GALLERY_APP_ID);
    request->replyRequested = true;
  }
  return request;
}

app_control_h app_control_create_launch_request(int argc, char** argv) {
  return app_control_create_launch_request_for_paths(app_control_paths_from_args(argc, argv));
}
