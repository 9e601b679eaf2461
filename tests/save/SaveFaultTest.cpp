// What the save path does when the world goes wrong: an album that is
// read-only or fills up partway through the picture, a program killed in
// the middle of a save, a media database that is locked or damaged, and
// names that are already taken. Nothing the user had may be lost, and no
// half picture may appear.

#include <Elementary.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "codec/Bitmap.h"
#include "common/CLyUtil.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/app_control_private.h"
#include "platform/app_private.h"
#include "platform/media_content.h"
#include "platform/notification.h"
#include "tests/save/SaveTestSupport.h"
#include "tests/save/ScratchStorage.h"
#include "view/CLyMainView.h"

extern char** environ;

using namespace pictavo::test;
using Texts = std::vector<std::string>;

namespace {

const char kSaved[] = "Changes saved in Collage album.";
const char kSavedToSdCard[] = "Device storage is full. Items saved to SD card instead.";

// The photos again, as from the gallery, on a screen of this size: they are
// decoded for it, and the saved picture grows with them.
bool showAtScreenSize(TestApp& app, const Texts& photos, int w, int h) {
  evas_object_resize(app.window(), w, h);
  runMainLoop(0.2);
  app_control_h request = app_control_create_launch_request_for_paths(photos);
  const bool sent = ui_app_post_app_control(request);
  app_control_destroy(request);
  const bool decoded = sent && runMainLoopUntil(
                                   [&] {
                                     CLyMainView* view = app.getMainView();
                                     const Bitmap* bitmap = view->getSrcItemList()->get(0)->getBitmap();
                                     return !view->isDecoding() && bitmap && bitmap->getWidth() == w;
                                   },
                                   20.0);
  settle(0.6);
  return decoded;
}

// A change worth saving: the first photo turned.
void turnFirstPhoto(TestApp& app, Pointer& pointer) {
  tapCell(app, pointer, 0);
  tapToolbar(app, pointer, 3);
  pointer.key("Escape");
}

Texts visible(const std::string& dir) {
  Texts names;
  for (const std::string& name : listFolder(dir))
    if (name[0] != '.') names.push_back(name);
  return names;
}

// The collage's file name for a moment, as the app makes it.
std::string stampedName(time_t when) {
  struct tm local = {};
  localtime_r(&when, &local);
  char name[64];
  strftime(name, sizeof name, "%Y-%m-%d %H.%M.%S.jpg", &local);
  return name;
}

pid_t spawnQuiet(const Texts& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

TEST(SaveFaultTest, ReadOnlyOrFullStorageLosesNothing) {
  if (!mountsAvailable()) GTEST_SKIP() << "needs tmpfs mounts (root, or user namespaces)";
  SaveWorld world;
  TmpfsMount internal(world.root() + "/internal", 16 << 20);
  ASSERT_TRUE(internal.ok());
  // Noise that JPEG cannot shrink, decoded at full size: a picture of
  // about 2 MB, larger than the space the full disk keeps free.
  const Texts photos = {world.photo("a.jpg", 1, 2000, 2000, true), world.photo("b.jpg", 2, 2000, 2000, true)};
  const std::string album = world.internalAlbum();
  runApp(photos, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    ASSERT_TRUE(showAtScreenSize(app, photos, 2000, 2000));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    auto nothingSaved = [&](const char* why) {
      EXPECT_TRUE(posted().empty()) << why;
      EXPECT_TRUE(listFolder(album).empty()) << why << ": not even a temporary file";
      EXPECT_TRUE(mediaRows().empty()) << why;
      EXPECT_TRUE(view->getSavedPath().empty()) << why;
      EXPECT_FALSE(elm_object_disabled_get(view->getSaveButton())) << why << ": Save stays at hand";
    };

    ASSERT_TRUE(internal.setReadOnly(true));
    ASSERT_TRUE(tapSave(app, pointer));
    nothingSaved("read-only album");
    ASSERT_TRUE(internal.setReadOnly(false));

    // More free than the low-storage threshold, less than the picture.
    const size_t left = 1300 * 1024;
    ASSERT_TRUE(internal.fillTo(left));
    ASSERT_FALSE(CLyUtil::isInternalMemoryLow());
    ASSERT_TRUE(tapSave(app, pointer));
    nothingSaved("disk full partway");

    // The app goes on working, and once space is freed the save succeeds.
    tapCell(app, pointer, 1);
    EXPECT_EQ(view->getMultiGrid()->getCurrentIndex(), 1);
    pointer.key("Escape");
    internal.freeSpace();
    ASSERT_TRUE(tapSave(app, pointer));
    EXPECT_EQ(posted(), Texts{kSaved});
    const std::string saved = view->getSavedPath();
    EXPECT_EQ(listFolder(album), Texts{saved.substr(saved.rfind('/') + 1)});
    int w = 0;
    EXPECT_TRUE(isWholeJpeg(saved, &w));
    EXPECT_EQ(w, 2000);
    ASSERT_GT(std::filesystem::file_size(saved), left) << "the picture must not fit the space left";
    EXPECT_EQ(mediaRows(), Texts{saved});

    // The real free space decides: below the threshold the SD card takes
    // the picture, and when it is short of space too, nothing does.
    ASSERT_TRUE(internal.fillTo(1000 * 1024));
    TmpfsMount card(world.root() + "/sdcard", 16 << 20);
    ASSERT_TRUE(card.ok());
    notification_clear_posted();
    turnFirstPhoto(app, pointer);
    ASSERT_TRUE(tapSave(app, pointer));
    EXPECT_EQ(posted(), (Texts{kSavedToSdCard, kSaved}));
    EXPECT_EQ(visible(world.sdAlbum()).size(), 1u);
    ASSERT_TRUE(card.fillTo(1000 * 1024));
    turnFirstPhoto(app, pointer);
    ASSERT_TRUE(tapSave(app, pointer));
    EXPECT_NE(findPopup(app, CLyMainView::kLowMemoryPopupName), nullptr);
    EXPECT_EQ(visible(world.sdAlbum()).size(), 1u);
    EXPECT_EQ(listFolder(album).size(), 1u);
  });
}

TEST(SaveFaultTest, KilledSaveLeavesTheWholeFileOrNothing) {
  SaveWorld world;
  Texts photos;
  for (unsigned i = 0; i < 6; ++i)
    photos.push_back(world.photo("p" + std::to_string(i) + ".jpg", i + 1, 2000, 1500));
  const std::string album = world.internalAlbum();
  std::filesystem::create_directories(album);
  auto leftovers = [&] { return listFolder(album).size() - visible(album).size(); };

  // The render command saves through the same code; each round kills it a
  // little later after its temporary file appears.
  const char* bin = getenv("PICTAVO_BIN");
  ASSERT_TRUE(bin && *bin) << "PICTAVO_BIN names the program under test";
  int cutShort = 0;
  for (int round = 0; round < 6; ++round) {
    Texts args = {bin, "--render", album + "/collage " + std::to_string(round) + ".jpg", "--screen",
                  "2000x2000"};
    args.insert(args.end(), photos.begin(), photos.end());
    const pid_t pid = spawnQuiet(args);
    ASSERT_GT(pid, 0);
    int status = 0;
    bool exited = false;
    const size_t before = leftovers();
    while (!exited && leftovers() == before) {
      usleep(300);
      exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!exited) {
      usleep(round * 15000);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    for (const std::string& name : visible(album)) EXPECT_TRUE(isWholeJpeg(album + "/" + name)) << name;
    if (leftovers() != before) ++cutShort;
  }
  EXPECT_GT(cutShort, 0) << "no kill landed inside a save";

  // What the start must leave alone: a save still running in another
  // process, and files that only look alike.
  const pid_t running = spawnQuiet({"/bin/sleep", "30"});
  ASSERT_GT(running, 0);
  const Texts kept = {".collage.jpg.part-" + std::to_string(running) + "-0.jpg", ".collage.jpg",
                      "x.part-1-0.jpg"};
  Texts expected = visible(album);
  for (const std::string& name : kept) ASSERT_TRUE(writeFileBytes(album + "/" + name, "not ours"));
  expected.insert(expected.end(), kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  runApp({photos[0], photos[1]}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    EXPECT_EQ(listFolder(album), expected) << "the next start removes what the killed saves left";
  });
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
}

TEST(SaveFaultTest, LockedOrDamagedMediaDatabaseKeepsThePicture) {
  SaveWorld world;
  const Texts photos = {world.photo("a.jpg", 1), world.photo("b.jpg", 2)};
  // A database that already knows one picture.
  ASSERT_EQ(media_content_connect(), MEDIA_CONTENT_ERROR_NONE);
  ASSERT_EQ(media_content_scan_file(photos[0].c_str()), MEDIA_CONTENT_ERROR_NONE);
  ASSERT_EQ(media_content_disconnect(), MEDIA_CONTENT_ERROR_NONE);
  const Texts known = mediaRows();
  ASSERT_EQ(known.size(), 1u);

  runApp(photos, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    auto savedAnyway = [&](size_t pictures, const char* why) {
      EXPECT_EQ(posted().size(), pictures) << why;
      EXPECT_EQ(visible(world.internalAlbum()).size(), pictures) << why;
      EXPECT_EQ(listFolder(world.internalAlbum()).size(), pictures) << why;
      EXPECT_TRUE(isWholeJpeg(view->getSavedPath())) << why;
      EXPECT_TRUE(elm_object_disabled_get(view->getSaveButton())) << why;
    };

    // Another program holds the write lock longer than the save waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(world.mediaDb().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
      LogCapture log;
      ASSERT_TRUE(tapSave(app, pointer));
      EXPECT_TRUE(log.contains("Fail to scan file into DB"));
    }
    savedAnyway(1, "locked");
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(mediaRows(), known);
    const std::string sound = readFileBytes(world.mediaDb());

    // Not a database at all, then one with a broken table page: both are
    // left byte for byte as they were.
    std::string broken = sound;
    ASSERT_GT(broken.size(), 8192u);
    for (size_t i = 4096; i < 4096 + 64; ++i) broken[i] = '\xA5';
    const std::map<std::string, std::string> damages = {{"garbage", std::string(8192, 'Z')},
                                                        {"broken page", broken}};
    size_t pictures = 1;
    for (const auto& [what, bytes] : damages) {
      ASSERT_TRUE(writeFileBytes(world.mediaDb(), bytes));
      turnFirstPhoto(app, pointer);
      LogCapture log;
      ASSERT_TRUE(tapSave(app, pointer));
      EXPECT_TRUE(log.contains("Fail to connect DB")) << what;
      savedAnyway(++pictures, what.c_str());
      EXPECT_EQ(readFileBytes(world.mediaDb()), bytes) << what;
      EXPECT_FALSE(std::filesystem::exists(world.mediaDb() + "-wal")) << what;
    }
  });
}

TEST(SaveFaultTest, TakenNamesAreNeverOverwritten) {
  SaveWorld world;
  const Texts photos = {world.photo("a.jpg", 1), world.photo("b.jpg", 2)};
  const std::string album = world.internalAlbum();
  std::filesystem::create_directories(album);
  // Pictures of another program under the names of the next seconds.
  std::map<std::string, std::string> theirs;
  const time_t now = time(nullptr);
  for (time_t t = now - 1; t < now + 30; ++t) {
    theirs[stampedName(t)] = "picture of " + stampedName(t);
    ASSERT_TRUE(writeFileBytes(album + "/" + stampedName(t), theirs[stampedName(t)]));
  }
  Texts ours;
  runApp(photos, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    Pointer pointer{app.evas()};
    for (int i = 0; i < 3; ++i) {
      if (i > 0) turnFirstPhoto(app, pointer);
      ASSERT_TRUE(tapSave(app, pointer));
      ours.push_back(app.getMainView()->getSavedPath());
      EXPECT_TRUE(isWholeJpeg(ours.back())) << ours.back();
    }
  });
  for (const auto& [name, bytes] : theirs) EXPECT_EQ(readFileBytes(album + "/" + name), bytes) << name;
  EXPECT_EQ(visible(album).size(), theirs.size() + 3);
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(std::unique(ours.begin(), ours.end()), ours.end()) << "three saves, three files";
  EXPECT_EQ(mediaRows(), ours);
}
