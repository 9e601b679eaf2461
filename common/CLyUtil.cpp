/*
 * Implements the stateless device utilities. The storage checks feed chooseSavePath, which builds
 * a wished-for album path. Once the caller has written the picture to a temporary file,
 * storeSavedFile passes it to publishFile, which claims a free numbered name through takeName, and
 * then registers the file in the media database. The other methods wrap platform calls (resource
 * manager, theme colours, feedback, app control) and log each failure rather than passing the
 * error code on. The request builders share newRequest and addExtra and destroy a half-built
 * request on any failed step, so callers get either a complete handle or nullptr.
 */
#include "common/CLyUtil.h"

#include <Ecore_File.h>
#include <Eina.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/app_control_apps.h"
#include "platform/app_resource_manager.h"
#include "platform/core/CLyLog.h"
#include "platform/feedback.h"
#include "platform/media_content.h"
#include "platform/storage.h"
#include "platform/uxt_theme.h"

namespace {

// Highest suffix tried for a second save within the same second.
constexpr int kMaxSameSecondSaves = 1000;

// "dir/name.jpg" -> "dir/name (n).jpg"; n < 2 gives the name itself.
std::string numberedName(const std::string& wanted, int n) {
  // publishFile starts with n = 1, so its first attempt uses the wanted name unchanged.
  if (n < 2) return wanted;
  const size_t slash = wanted.rfind('/');
  size_t dot = wanted.rfind('.');
  // A dot before the last slash belongs to a folder, not an extension, and a name without an
  // extension gets the number at its end: "dir/x.jpg" with n = 2 gives "dir/x (2).jpg", and
  // "/a.b/photo" with n = 3 gives "/a.b/photo (3)".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = wanted.size();
  return wanted.substr(0, dot) + " (" + std::to_string(n) + ")" + wanted.substr(dot);
}

// Takes `name` for the complete file `temporary` without replacing anything:
// 0 when taken, EEXIST when the name is in use, else the system error.
int takeName(const std::string& temporary, const std::string& name) {
  // link fails with EEXIST on an existing name instead of replacing it; on success the temporary
  // name still exists and publishFile unlinks it.
  if (link(temporary.c_str(), name.c_str()) == 0) return 0;
  const int error = errno;
  // Only these errors mean the file system cannot link; anything else, EEXIST included, goes back
  // to the caller's loop.
  if (error != EPERM && error != ENOTSUP && error != ENOSYS && error != EMLINK) return error;
  // A file system without hard links (an SD card's FAT): reserve the name
  // with an exclusive create, then move the file over our own placeholder.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // EEXIST here also lets the caller move on to the next numbered name.
  if (fd < 0) return errno;
  close(fd);
  // rename replaces only the empty placeholder just created, which no other save can hold because
  // of O_EXCL.
  if (rename(temporary.c_str(), name.c_str()) == 0) return 0;
  const int renameError = errno;
  // Removing the placeholder frees the name again; the temporary file stays for publishFile to
  // unlink.
  unlink(name.c_str());
  return renameError;
}

// Returns a heap string the caller frees; on failure any path the manager filled in is freed here.
char* getResourcePath(app_resource_e type, const char* name) {
  char* path = nullptr;
  int ret = app_resource_manager_get(type, name, &path);
  if (ret != APP_RESOURCE_ERROR_NONE || !path) {
    LYLOG_E("app_resource_manager_get failed[%d]", ret);
    free(path);
    return nullptr;
  }
  return path;
}

// A new request with the launch mode shared by every outgoing request.
app_control_h newRequest(const char* operation, const char* appId) {
  app_control_h request = nullptr;
  int ret = app_control_create(&request);
  if (ret != APP_CONTROL_ERROR_NONE || !request) {
    LYLOG_E("Failed to create service[%d]", ret);
    return nullptr;
  }
  // A null operation or appId skips that setter, as createStorageSettingsRequest does for the
  // operation; the chain stops at the first failing setter.
  if (operation && (ret = app_control_set_operation(request, operation)) != APP_CONTROL_ERROR_NONE) {
    LYLOG_E("app_control_set_operation failed[%d]", ret);
  } else if (appId && (ret = app_control_set_app_id(request, appId)) != APP_CONTROL_ERROR_NONE) {
    LYLOG_E("app_control_set_app_id failed[%d]", ret);
  } else if ((ret = app_control_set_launch_mode(request, APP_CONTROL_LAUNCH_MODE_GROUP)) !=
             APP_CONTROL_ERROR_NONE) {
    LYLOG_E("app_control_set_launch_mode failed[%d]", ret);
  } else {
    return request;
  }
  // Reached only after a setter failed, so no partly configured handle is returned.
  app_control_destroy(request);
  return nullptr;
}

bool addExtra(app_control_h request, const char* key, const char* value) {
  int ret = app_control_add_extra_data(request, key, value);
  if (ret != APP_CONTROL_ERROR_NONE) {
    LYLOG_E("app_control_add_extra_data failed[%d] %s", ret, key);
    return false;
  }
  return true;
}

}  // namespace

bool CLyUtil::isStorageLow(int queryResult, const struct statvfs& info) {
  // A failed query, which includes a missing SD card, counts as low, so no save is attempted on
  // that storage.
  if (queryResult < 0) {
    LYLOG_E("fail to get memory size");
    return true;
  }
  // Available blocks count in fragment units; some file systems leave the
  // fragment size at 0 and mean the block size.
  unsigned long long blockSize = info.f_frsize ? info.f_frsize : info.f_bsize;
  unsigned long long blocks = info.f_bavail;
  // blockSize * blocks < threshold, without overflowing the product.
  bool low = blockSize == 0 || blocks < (LY_LOW_STORAGE_BYTES + blockSize - 1) / blockSize;
  if (low) {
    LYLOG_E("Memory is almost full < 1MB");
    return true;
  }
  return false;
}

bool CLyUtil::isInternalMemoryLow() {
  struct statvfs info = {};
  int ret = storage_get_internal_memory_size(&info);
  return isStorageLow(ret, info);
}

bool CLyUtil::isExternalMemoryLow() {
  struct statvfs info = {};
  int ret = storage_get_external_memory_size(&info);
  return isStorageLow(ret, info);
}

bool CLyUtil::makeDir(const char* path) {
  if (!path) {
    LYLOG_E("Invalid input path");
    return false;
  }
  // The mapped string is heap memory and is freed once the folder check is done.
  char* mapped = storage_map_device_path(path);
  if (!mapped) {
    LYLOG_E("No storage for %s", path);
    return false;
  }
  struct stat st;
  // An existing path counts as success; otherwise ecore_file_mkpath creates every missing parent
  // as well.
  bool ok = stat(mapped, &st) == 0 || ecore_file_mkpath(mapped);
  if (!ok) LYLOG_E("Cannot create %s", mapped);
  free(mapped);
  return ok;
}

void CLyUtil::getFileName(std::string& name) {
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  char ascii[64] = {};
  asctime_r(&local, ascii);
  // asctime ends in a new line; the log line must not.
  if (size_t len = strlen(ascii); len > 0 && ascii[len - 1] == '\n') ascii[len - 1] = '\0';
  LYLOG_W("current time: %s", ascii);
  char buffer[256] = {};
  // Two saves in the same second get the same name here; publishFile later resolves that clash
  // with a numbered suffix.
  strftime(buffer, sizeof(buffer), LY_FILE_NAME_FORMAT, &local);
  name = buffer;
}

bool CLyUtil::makeSavePath(const char* deviceRoot, std::string& path) {
  if (!deviceRoot) {
    LYLOG_E("Invalid root");
    return false;
  }
  std::string dir = std::string(deviceRoot) + LY_ALBUM_DIR;
  makeDir(dir.c_str());
  // Only the mapped folder goes into `path`, so the file is written where the storage really lives
  // rather than under the device root.
  char* mapped = storage_map_device_path(dir.c_str());
  if (!mapped) {
    LYLOG_E("No storage for %s", dir.c_str());
    return false;
  }
  std::string folder = mapped;
  free(mapped);

  std::string name;
  getFileName(name);
  path = folder + "/" + name + LY_FILE_EXTENSION;
  LYLOG_W("save path: %s%s/%s%s -> %s", deviceRoot, LY_ALBUM_DIR, name.c_str(), LY_FILE_EXTENSION,
          path.c_str());
  return true;
}

bool CLyUtil::publishFile(const std::string& temporary, const std::string& wanted, std::string& taken) {
  int error = EEXIST;
  // Stops at the first name that is not already in use, or at any other error. n = 1 tries the
  // wanted name, n = 2 the first " (2)" name; after 1000 names that are all in use, error is still
  // EEXIST and the save fails.
  for (int n = 1; error == EEXIST && n <= kMaxSameSecondSaves; ++n) {
    taken = numberedName(wanted, n);
    error = takeName(temporary, taken);
  }
  // After a link the temporary name is a second name of the file; after the
  // fallback's rename it is already gone.
  unlink(temporary.c_str());
  if (error != 0) {
    LYLOG_E("Cannot name the file %s: %s", wanted.c_str(), strerror(error));
    // Cleared so the caller is not left holding a name that was tried but never taken.
    taken.clear();
    return false;
  }
  return true;
}

CLySaveResult CLyUtil::storeSavedFile(const std::string& temporary, const std::string& wanted,
                                      std::string& taken) {
  if (!publishFile(temporary, wanted, taken)) return CLySaveResult::FAILED;
  // Registration uses the final name, so the database never records the temporary file.
  if (!mediaContentScanFile(taken.c_str())) {
    LYLOG_E("Saved %s, but the media database did not record it", taken.c_str());
    return CLySaveResult::SAVED_NOT_CATALOGUED;
  }
  return CLySaveResult::SAVED;
}

CLyUtil::SaveLocation CLyUtil::chooseSavePath(std::string& path) {
  const char* root = nullptr;
  SaveLocation location = SaveLocation::NONE;
  // Internal storage is used whenever it has room; the SD card is checked only when internal
  // storage is low.
  if (!isInternalMemoryLow()) {
    root = LY_INTERNAL_STORAGE_ROOT;
    location = SaveLocation::INTERNAL;
  } else if (!isExternalMemoryLow()) {
    root = LY_EXTERNAL_STORAGE_ROOT;
    location = SaveLocation::EXTERNAL;
  } else {
    LYLOG_W("Low memory");
    return SaveLocation::NONE;
  }
  // A storage that has room but cannot be mapped also yields NONE.
  if (!makeSavePath(root, path)) return SaveLocation::NONE;
  return location;
}

bool CLyUtil::mediaContentScanFile(const char* path) {
  if (!path) {
    LYLOG_E("Invalid input path");
    return false;
  }
  // Each scan opens and closes its own connection, so no database connection is kept between
  // calls.
  int ret = media_content_connect();
  if (ret != MEDIA_CONTENT_ERROR_NONE) {
    LYLOG_E("Fail to connect DB : %d", ret);
    return false;
  }
  bool scanned = true;
  char* mapped = storage_map_device_path(path);
  // An unmappable path is treated as an invalid parameter, so the disconnect below still runs.
  ret = mapped ? media_content_scan_file(mapped) : MEDIA_CONTENT_ERROR_INVALID_PARAMETER;
  free(mapped);
  if (ret != MEDIA_CONTENT_ERROR_NONE) {
    LYLOG_E("Fail to scan file into DB : %d", ret);
    scanned = false;
  }
  // A failed disconnect is only logged; the return value reflects the scan alone.
  ret = media_content_disconnect();
  if (ret != MEDIA_CONTENT_ERROR_NONE) LYLOG_E("Fail to disconnect DB : %d", ret);
  return scanned;
}

void CLyUtil::replyToLaunchRequest(app_control_h request, int result) {
  app_control_h reply = nullptr;
  if (app_control_create(&reply) != APP_CONTROL_ERROR_NONE) {
    LYLOG_E("Failed to reply");
    return;
  }
  // The reply handle only carries `result` back to the requester and is destroyed whatever the
  // outcome.
  int ret = app_control_reply_to_launch_request(reply, request, static_cast<app_control_result_e>(result));
  if (ret != APP_CONTROL_ERROR_NONE) {
    LYLOG_E("Failed to reply");
  } else {
    LYLOG_W("Reply: %d", result);
  }
  app_control_destroy(reply);
}

void CLyUtil::getThemeColor(const char* code, int* r, int* g, int* b, int* a, int* outlineR, int* outlineG,
                            int* outlineB, int* outlineA, int* shadowR, int* shadowG, int* shadowB,
                            int* shadowA) {
  int ret = uxt_theme_get_color(code, r, g, b, a, outlineR, outlineG, outlineB, outlineA, shadowR, shadowG,
                                shadowB, shadowA);
  // Failure is only logged, with a placeholder when the code is null.
  if (ret != UXT_THEME_ERROR_NONE) LYLOG_E("Failed to get theme color[%s]", code ? code : "(null)");
}

void CLyUtil::playTouchSound() {
  int ret = feedback_play(FEEDBACK_PATTERN_TAP);
  if (ret != FEEDBACK_ERROR_NONE) LYLOG_E("feedback_play error : %d", ret);
}

bool CLyUtil::initResourceManager() {
  int ret = app_resource_manager_init();
  if (ret != APP_RESOURCE_ERROR_NONE) {
    LYLOG_E("app_resource_manager_init failed[%d]", ret);
    return false;
  }
  return true;
}

bool CLyUtil::releaseResourceManager() {
  int ret = app_resource_manager_release();
  if (ret != APP_RESOURCE_ERROR_NONE) {
    LYLOG_E("app_resource_manager_release failed[%d]", ret);
    return false;
  }
  return true;
}

char* CLyUtil::getEdjPath(const char* name) {
  // Null names are refused before the resource manager is asked.
  if (!name) {
    LYLOG_E("Invalid EDJ name");
    return nullptr;
  }
  return getResourcePath(APP_RESOURCE_TYPE_LAYOUT, name);
}

char* CLyUtil::getImagePath(const char* name) {
  if (!name) {
    LYLOG_E("Invalid Image name");
    return nullptr;
  }
  return getResourcePath(APP_RESOURCE_TYPE_IMAGE, name);
}

app_control_h CLyUtil::createPickImagesRequest(int maxCount) {
  app_control_h request = newRequest(APP_CONTROL_OPERATION_PICK, APP_CONTROL_PICKER_APP_ID);
  if (!request) return nullptr;
  char count[10] = {};
  // Extras are strings, so the count travels as decimal text.
  eina_convert_itoa(maxCount, count);
  // Short-circuiting stops at the first extra that fails, and that request is destroyed.
  if (!addExtra(request, APP_CONTROL_PICKER_LAUNCH_TYPE, "select-multiple") ||
      !addExtra(request, APP_CONTROL_PICKER_FILE_TYPE, "image") ||
      !addExtra(request, APP_CONTROL_PICKER_MAX_COUNT, count)) {
    app_control_destroy(request);
    return nullptr;
  }
  return request;
}

app_control_h CLyUtil::createPickImageRequest() {
  app_control_h request = newRequest(APP_CONTROL_OPERATION_PICK, APP_CONTROL_PICKER_APP_ID);
  if (!request) return nullptr;
  if (!addExtra(request, APP_CONTROL_PICKER_LAUNCH_TYPE, "select-one") ||
      !addExtra(request, APP_CONTROL_PICKER_FILE_TYPE, "image")) {
    app_control_destroy(request);
    return nullptr;
  }
  return request;
}

app_control_h CLyUtil::createShareRequest(const char* path) {
  if (!path || !*path) {
    LYLOG_E("Invalid path");
    return nullptr;
  }
  app_control_h request = nullptr;
  int ret = app_control_create(&request);
  if (ret != APP_CONTROL_ERROR_NONE || !request) {
    LYLOG_E("Failed to create service[%d]", ret);
    return nullptr;
  }
  std::string uri = std::string("file://") + path;
  if ((ret = app_control_set_uri(request, uri.c_str())) != APP_CONTROL_ERROR_NONE) {
    LYLOG_E("app_control_set_uri failed[%d]", ret);
  } else if ((ret = app_control_set_operation(request, APP_CONTROL_OPERATION_SHARE)) !=
             APP_CONTROL_ERROR_NONE) {
    LYLOG_E("app_control_set_operation failed[%d]", ret);
  } else if ((ret = app_control_set_launch_mode(request, APP_CONTROL_LAUNCH_MODE_GROUP)) !=
             APP_CONTROL_ERROR_NONE) {
    LYLOG_E("app_control_set_operation failed[%d]", ret);
  } else {
    return request;
  }
  app_control_destroy(request);
  return nullptr;
}

app_control_h CLyUtil::createStorageSettingsRequest() {
  // No operation is set: the settings app id and the view-type extra alone pick the storage page.
  app_control_h request = newRequest(nullptr, APP_CONTROL_STORAGE_SETTINGS_APP_ID);
  if (!request) return nullptr;
  if (!addExtra(request, APP_CONTROL_SETTINGS_VIEWTYPE, "storage_detail")) {
    app_control_destroy(request);
    return nullptr;
  }
  return request;
}
