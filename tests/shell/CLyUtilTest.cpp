/*
 * Exercises the CLyUtil helpers: storage thresholds computed from statvfs figures, directory
 * creation and time-stamped names, the choice of save folder, publishing saved pictures from
 * competing processes, media database scans, EXIF orientation reading on sound and damaged data,
 * and app-control requests, replies, theme colours and touch sound. ScopedEnv points the storage
 * root, SD card, media database and pictures folder at temporary directories for the length of a
 * scope. LogCapture lets a test check which log lines a helper wrote. The anonymous helpers build
 * statvfs values, take ownership of returned C strings and match album file names.
 */
#include "common/CLyUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>
#include <string>

#include "platform/app_control_apps.h"
#include "platform/feedback.h"
#include "platform/media_content.h"
#include "platform/notification.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using pictavo::test::ExifPlace;
using pictavo::test::exifWithOrientation;
using pictavo::test::LogCapture;
using pictavo::test::readFileBytes;
using pictavo::test::ScopedEnv;
using pictavo::test::TempDir;
using pictavo::test::writeFileBytes;
using pictavo::test::writeSmallJpeg;

namespace {

// Puts the same value in fragment and block size and sets the free-block count, leaving every
// other field zero.
struct statvfs space(unsigned long fragment, fsblkcnt_t available) {
  struct statvfs info = {};
  info.f_frsize = fragment;
  info.f_bsize = fragment;
  info.f_bavail = available;
  return info;
}

std::string take(char* value) {
  std::string result = value ? value : "<none>";
  free(value);
  return result;
}

std::string extra(app_control_h request, const char* key) {
  char* value = nullptr;
  if (app_control_get_extra_data(request, key, &value) != APP_CONTROL_ERROR_NONE) return "<none>";
  return take(value);
}

// "2015-03-07 14.05.09.jpg" in `folder`.
bool isAlbumName(const std::string& path, const std::string& folder) {
  // Each '9' in the pattern matches any digit and every other character must match exactly; the
  // length must be exactly the folder plus the pattern.
  static const std::string pattern = "9999-99-99 99.99.99.jpg";
  if (path.compare(0, folder.size(), folder) != 0 || path.size() != folder.size() + pattern.size())
    return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = path[folder.size() + i];
    if (pattern[i] == '9' ? !isdigit(static_cast<unsigned char>(c)) : c != pattern[i]) return false;
  }
  return true;
}

}  // namespace

TEST(CLyUtilStorage, LowBelowTheThresholdExactlyWithoutOverflow) {
  LogCapture log;
  // The threshold is exact: 1243904 free bytes is enough, and one byte less is low.
  EXPECT_FALSE(CLyUtil::isStorageLow(0, space(1, 1243904)));
  EXPECT_TRUE(CLyUtil::isStorageLow(0, space(1, 1243903)));
  EXPECT_TRUE(log.contains("Memory is almost full < 1MB"));
  // 304 × 4096 = 1245184 bytes lies above the threshold and 303 × 4096 = 1241088 below it, so the
  // product of fragment size and blocks is what decides.
  EXPECT_FALSE(CLyUtil::isStorageLow(0, space(4096, 304)));  // the same in 4 KiB blocks
  EXPECT_TRUE(CLyUtil::isStorageLow(0, space(4096, 303)));
  EXPECT_FALSE(CLyUtil::isStorageLow(0, space(1, 5ULL << 30)));                           // beyond 32 bits
  // Cast to fsblkcnt_t, -1 is the largest count; multiplied by 1 MiB it would wrap, yet the result
  // must still read as plenty.
  EXPECT_FALSE(CLyUtil::isStorageLow(0, space(1UL << 20, static_cast<fsblkcnt_t>(-1))));  // beyond 64
  struct statvfs blocks = space(0, 400);  // a fragment size of 0 counts in blocks
  blocks.f_bsize = 4096;
  // Here 400 blocks of 4096 give 1638400 bytes, above the threshold.
  EXPECT_FALSE(CLyUtil::isStorageLow(0, blocks));
  // A failing status counts as low whatever space the structure reports.
  EXPECT_TRUE(CLyUtil::isStorageLow(-1, space(4096, 1ULL << 30)));  // unreadable
  EXPECT_TRUE(log.contains("fail to get memory size"));
  // With both fragment and block size zero the space cannot be sized, so it counts as low even
  // with 2^30 free blocks.
  EXPECT_TRUE(CLyUtil::isStorageLow(0, space(0, 1ULL << 30)));
  TempDir dir;
  ScopedEnv root("PICTAVO_STORAGE_ROOT", dir.path().c_str());
  // With the root redirected to a folder that has room, internal storage is not low.
  EXPECT_FALSE(CLyUtil::isInternalMemoryLow());
  EXPECT_TRUE(CLyUtil::isExternalMemoryLow());  // no SD card counts as low
  // Creating the sdcard folder under the root makes external storage present.
  ASSERT_EQ(mkdir(dir.file("sdcard").c_str(), 0755), 0);
  EXPECT_FALSE(CLyUtil::isExternalMemoryLow());
}

TEST(CLyUtilFile, MakeDirAndTheLocalTimeName) {
  TempDir dir;
  // An already existing directory counts as success.
  EXPECT_TRUE(CLyUtil::makeDir(dir.path().c_str()));
  // Missing parent folders are created along the way.
  EXPECT_TRUE(CLyUtil::makeDir(dir.file("a/b/c").c_str()));
  struct stat st;
  EXPECT_TRUE(stat(dir.file("a/b/c").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  LogCapture log;
  EXPECT_FALSE(CLyUtil::makeDir(nullptr));
  EXPECT_TRUE(log.contains("Invalid input path"));
  ASSERT_TRUE(writeFileBytes(dir.file("file"), "x"));
  EXPECT_FALSE(CLyUtil::makeDir(dir.file("file/sub").c_str()));  // a file in the way

  std::string name;
  const time_t before = time(nullptr);
  CLyUtil::getFileName(name);
  struct tm parsed = {};
  ASSERT_NE(strptime(name.c_str(), "%Y-%m-%d %H.%M.%S", &parsed), nullptr) << name;
  // The name carries no time zone, so mktime decides daylight saving itself.
  parsed.tm_isdst = -1;
  EXPECT_LE(before, mktime(&parsed));
  // The name is taken after `before`, so its time must fall within two seconds after it.
  EXPECT_LE(mktime(&parsed) - before, 2);
}

// Internal storage, else the SD card, else nowhere.
TEST(CLyUtilFile, SavePathFollowsTheStorageRule) {
  TempDir dir;
  std::string path;
  {
    ScopedEnv root("PICTAVO_STORAGE_ROOT", dir.path().c_str());
    // Internal storage has room under the redirected root, so the album goes to
    // internal/DCIM/Collage under a time-stamped name.
    ASSERT_EQ(CLyUtil::chooseSavePath(path), CLyUtil::SaveLocation::INTERNAL);
    EXPECT_TRUE(isAlbumName(path, dir.path() + "/internal/DCIM/Collage/")) << path;
    struct stat st;
    EXPECT_EQ(stat((dir.path() + "/internal/DCIM/Collage").c_str(), &st), 0) << "the album folder is made";
    EXPECT_FALSE(CLyUtil::makeSavePath(LY_EXTERNAL_STORAGE_ROOT, path));  // no SD card
  }
  // Without the root variable the helpers fall back to the desktop folders set below.
  ScopedEnv root("PICTAVO_STORAGE_ROOT", nullptr);
  // A pictures folder that cannot be examined counts as full storage.
  ScopedEnv pictures("XDG_PICTURES_DIR", "no-such-relative-folder/Pictures");
  // The SD card points at the temporary folder, so the fallback album is DCIM/Collage inside it.
  ScopedEnv sd("PICTAVO_SDCARD_DIR", dir.path().c_str());
  // Clearing posted notifications first makes the count below reflect only this call.
  notification_clear_posted();
  ASSERT_EQ(CLyUtil::chooseSavePath(path), CLyUtil::SaveLocation::EXTERNAL);
  EXPECT_TRUE(isAlbumName(path, dir.path() + "/DCIM/Collage/")) << path;
  // No file yet: the screen tells of the SD card once the picture is there.
  EXPECT_EQ(notification_get_posted_count(), 0u);
  ScopedEnv noCard("PICTAVO_SDCARD_DIR", nullptr);
  LogCapture log;
  path.clear();
  // With no SD card either, no place is left: the path stays empty and a low-memory line is
  // logged.
  EXPECT_EQ(CLyUtil::chooseSavePath(path), CLyUtil::SaveLocation::NONE);
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(log.contains("Low memory"));
  // Leaves no posted notifications behind for later tests.
  notification_clear_posted();
}

// Processes saving under one name at the same moment: every picture keeps a
// name of its own and its content, and the file that was there stays.
TEST(CLyUtilFile, PublishedFilesNeverReplaceOneAnother) {
  TempDir dir;
  // Every child aims at this one name, which already holds the content "older".
  const std::string wanted = dir.file("2015-03-07 14.05.09.jpg");
  ASSERT_TRUE(writeFileBytes(wanted, "older"));
  constexpr int kSaves = 6;
  // The pipe works as a start gate: the children block in read until every write end is closed,
  // and then all see end of file together.
  int go[2];
  ASSERT_EQ(0, pipe(go));
  std::vector<pid_t> children;
  for (int i = 0; i < kSaves; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string temporary = dir.file(".part-" + std::to_string(i) + ".jpg");
      writeFileBytes(temporary, "save " + std::to_string(i));
      // Each child must close its own copy of the write end, or its read would never see end of
      // file.
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all start when the parent lets go
      std::string taken;
      // _exit leaves the forked child without running the parent's exit handlers, and the exit
      // code carries the result.
      _exit(CLyUtil::publishFile(temporary, wanted, taken) ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Closing the parent's ends releases all children at once.
  close(go[0]);
  close(go[1]);
  for (pid_t pid : children) {
    int status = -1;
    waitpid(pid, &status, 0);
    // A status of 0 means the child exited normally with code 0, so its publish succeeded.
    EXPECT_EQ(0, status);
  }
  std::set<std::string> contents;
  // The original keeps its name, so the six saves must land on suffixes (2) to (7).
  for (int n = 2; n <= kSaves + 1; ++n)
    contents.insert(readFileBytes(dir.file("2015-03-07 14.05.09 (" + std::to_string(n) + ").jpg")));
  // Each content appears exactly once, so no save overwrote another.
  for (int i = 0; i < kSaves; ++i) EXPECT_EQ(1u, contents.count("save " + std::to_string(i))) << i;
  EXPECT_EQ("older", readFileBytes(wanted));
  std::string taken;
  // A missing temporary file fails and creates nothing at the target.
  EXPECT_FALSE(CLyUtil::publishFile(dir.file("missing.jpg"), dir.file("x.jpg"), taken));
  EXPECT_NE(0, access(dir.file("x.jpg").c_str(), F_OK));
}

TEST(CLyUtilMedia, ScannedFilesAreInTheDatabaseAndFailuresReportFalse) {
  TempDir dir;
  // Both the media database and the storage root live in the temporary folder.
  ScopedEnv db("PICTAVO_MEDIA_DB", dir.file("media.db").c_str());
  ScopedEnv root("PICTAVO_STORAGE_ROOT", dir.path().c_str());
  ASSERT_EQ(mkdir(dir.file("internal").c_str(), 0755), 0);
  ASSERT_TRUE(writeSmallJpeg(dir.file("internal/x.jpg")));
  // A device path is recorded under the desktop folder standing for it.
  EXPECT_TRUE(CLyUtil::mediaContentScanFile(LY_INTERNAL_STORAGE_ROOT "/x.jpg"));
  media_info_s* rows = nullptr;
  size_t count = 0;
  // The row is listed under the real temporary path, not under the device path that was scanned.
  ASSERT_EQ(media_content_list(dir.file("internal/x.jpg").c_str(), &rows, &count), MEDIA_CONTENT_ERROR_NONE);
  ASSERT_EQ(count, 1u);
  EXPECT_TRUE(std::string(rows[0].mime_type) == "image/jpeg" && rows[0].width == 8 && rows[0].height == 6);
  media_content_free_rows(rows, count);

  LogCapture log;
  EXPECT_FALSE(CLyUtil::mediaContentScanFile(dir.file("missing.jpg").c_str()));
  EXPECT_TRUE(log.contains("Fail to scan file into DB"));
  EXPECT_FALSE(log.contains("Fail to disconnect DB"));  // the database was left cleanly
  EXPECT_FALSE(CLyUtil::mediaContentScanFile(nullptr));
  // A database inside a missing folder cannot be opened, so even a valid file fails when
  // connecting.
  ScopedEnv broken("PICTAVO_MEDIA_DB", dir.file("no/such/dir/media.db").c_str());
  EXPECT_FALSE(CLyUtil::mediaContentScanFile(dir.file("internal/x.jpg").c_str()));
  EXPECT_TRUE(log.contains("Fail to connect DB"));
}

TEST(CLyUtilOrientation, ReadsTheTagWhereverItIsAndMinusOneWithoutIt) {
  TempDir dir;
  // Each case pairs an APP1 payload with the orientation expected back; an empty payload means no
  // segment is written.
  struct Case {
    std::vector<uint8_t> app1;
    int expected;
  } cases[] = {
      {exifWithOrientation(6, ExifPlace::IFD0), 6},
      {exifWithOrientation(3, ExifPlace::IFD0, true), 3},  // Motorola byte order
      {exifWithOrientation(8, ExifPlace::IFD1_ONLY), 8},
      {exifWithOrientation(42, ExifPlace::IFD0), 42},  // passed on as it is
      {{}, -1},
      {[] {
         // An Exif header followed only by filler has no valid TIFF header, so no tag can be
         // found.
         std::vector<uint8_t> v = {'E', 'x', 'i', 'f', 0, 0};
         v.insert(v.end(), 64, 0xA5);
         return v;
       }(),
       -1},
      // A TIFF header whose first IFD points far outside the data.
      {{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', '*', 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x12, 0x01}, -1},
  };
  // Each case is written to a file of its own, named by its index.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = dir.file(std::to_string(i) + ".jpg");
    ASSERT_TRUE(writeSmallJpeg(path, cases[i].app1));
    EXPECT_EQ(CLyUtil::getOrientation(path), cases[i].expected) << i;
  }
  LogCapture log;
  // An empty path and a missing file both give -1, and the missing file is logged.
  EXPECT_EQ(CLyUtil::getOrientation(""), -1);
  EXPECT_EQ(CLyUtil::getOrientation(dir.file("missing.jpg")), -1);
  EXPECT_TRUE(log.contains("exif_data_new failed"));
  ASSERT_TRUE(writeFileBytes(dir.file("text.jpg"), "hello"));
  // A file that is not a JPEG at all also gives -1.
  EXPECT_EQ(CLyUtil::getOrientation(dir.file("text.jpg")), -1);
}

TEST(CLyUtilOrientation, DamagedExifNeverCrashes) {
  TempDir dir;
  ASSERT_TRUE(writeSmallJpeg(dir.file("base.jpg"), exifWithOrientation(6, ExifPlace::IFD0)));
  const std::string bytes = readFileBytes(dir.file("base.jpg"));
  ASSERT_GT(bytes.size(), 64u);  // the EXIF segment sits right after the start-of-image marker
  // A fixed seed makes the 600 mutations repeat identically on every run.
  std::mt19937 rng(1206);
  int sixes = 0;
  for (int round = 0; round < 600; ++round) {
    std::string damaged = bytes;
    // Three random bytes between offsets 2 and 61 are overwritten, which keeps the start-of-image
    // marker intact and hits the EXIF segment.
    for (int i = 0; i < 3; ++i) damaged[2 + rng() % 60] = static_cast<char>(rng() & 0xFF);
    ASSERT_TRUE(writeFileBytes(dir.file("damaged.jpg"), damaged));
    const int orientation = CLyUtil::getOrientation(dir.file("damaged.jpg"));
    // Whatever the damage, the result is -1 or a 16-bit value.
    EXPECT_TRUE(orientation >= -1 && orientation <= 0xFFFF);
    sixes += orientation == 6;
  }
  EXPECT_GT(sixes, 0) << "mutations away from the tag leave it readable";
}

// Resources resolve; each request names its application and extras; replies,
// theme colours and the touch sound fail softly.
TEST(CLyUtilDevice, ResourcesRequestsReplyThemeColourAndSound) {
  // Both resource paths are malloc'd, so the caller frees them.
  for (char* path :
       {CLyUtil::getEdjPath("edje/LyTheme.edj"), CLyUtil::getImagePath("code/changeableFontInfo.xml")}) {
    EXPECT_NE(path, nullptr);
    free(path);
  }
  EXPECT_EQ(CLyUtil::getEdjPath(nullptr), nullptr);
  EXPECT_EQ(CLyUtil::getImagePath("images/none.png"), nullptr);
  EXPECT_TRUE(CLyUtil::initResourceManager() && CLyUtil::releaseResourceManager());
  // describe flattens a request into one space-separated line of app id, operation, URI, launch
  // mode and four extras, then destroys it, so each request can be described only once.
  auto describe = [](app_control_h request) {
    char *id = nullptr, *uri = nullptr, *op = nullptr;
    app_control_get_app_id(request, &id);
    app_control_get_uri(request, &uri);
    app_control_get_operation(request, &op);
    app_control_launch_mode_e mode = APP_CONTROL_LAUNCH_MODE_SINGLE;
    app_control_get_launch_mode(request, &mode);
    const std::string text = take(id) + " " + take(op) + " " + take(uri) + " " + std::to_string(mode) + " " +
                             extra(request, "launch-type") + " " + extra(request, "file-type") + " " +
                             extra(request, "max-count") + " " + extra(request, "viewtype");
    app_control_destroy(request);
    return text;
  };
  // The launch mode appears in the text as its numeric value.
  const std::string picker = APP_CONTROL_PICKER_APP_ID, group = std::to_string(APP_CONTROL_LAUNCH_MODE_GROUP);
  // Four images in use: two more may be picked.
  EXPECT_EQ(describe(CLyUtil::createPickImagesRequest(6 - 4)),
            picker + " http://tizen.org/appcontrol/operation/pick <none> " + group +
                " select-multiple image 2 <none>");
  EXPECT_EQ(describe(CLyUtil::createPickImageRequest()),
            picker + " http://tizen.org/appcontrol/operation/pick <none> " + group +
                " select-one image <none> <none>");
  // Only the first 70 characters are compared; the path becomes a file URI with its space left as
  // it is.
  EXPECT_EQ(describe(CLyUtil::createShareRequest("/tmp/a b.jpg")).substr(0, 70),
            "<none> http://tizen.org/appcontrol/operation/share file:///tmp/a b.jpg");
  EXPECT_EQ(CLyUtil::createShareRequest(""), nullptr);
  // The settings request is replied to before describe destroys it.
  app_control_h settings = CLyUtil::createStorageSettingsRequest();
  LogCapture log;
  CLyUtil::replyToLaunchRequest(settings, 0);
  CLyUtil::replyToLaunchRequest(nullptr, -1);
  EXPECT_TRUE(log.contains("Reply: 0") && log.contains("Failed to reply"));
  const std::string text = describe(settings);
  // An rfind starting at 0 checks that the text begins with the settings app id, and the last 15
  // characters hold the viewtype extra.
  EXPECT_EQ(text.rfind(APP_CONTROL_STORAGE_SETTINGS_APP_ID, 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 15), " storage_detail") << text;
  int r = 11, g = 12, b = 13, a = 14;
  // An unknown colour code leaves all four outputs as they were.
  CLyUtil::getThemeColor("NO-SUCH-CODE", &r, &g, &b, &a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
  EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{11, 12, 13, 14}));
  ScopedEnv quiet("PICTAVO_NO_SOUND", "1");
  while (feedback_is_initialized()) feedback_deinitialize();
  CLyUtil::playTouchSound();  // not initialised: only logged
  feedback_initialize();
  // A single extra play after initialising shows the sound went through feedback.
  const int played = feedback_get_play_count();
  CLyUtil::playTouchSound();
  EXPECT_EQ(feedback_get_play_count(), played + 1);
  feedback_deinitialize();
}
