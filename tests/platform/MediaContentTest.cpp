/*
 * Tests the media-content database: scanning image files into rows, listing rows and freeing them,
 * refusing files that are not images, nested connections, and two processes scanning at once. The
 * fixture points PICTAVO_MEDIA_DB at a database file in its own temporary directory, so no test
 * sees another's rows. rows lists what the library returns, copies it into Row values and frees
 * the library's array. Scanning needs an open connection; connections nest and count down to the
 * last disconnect.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/media_content.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

namespace {

// The times are widened to long long so they compare directly with the stat fields.
struct Row {
  std::string path, mime;
  int width = 0, height = 0;
  long long size = 0, modified = 0, added = 0;
};

// Every test works on its own database file.
class MediaContentTest : public ::testing::Test {
 protected:
  // The rows under `path` (every row: nullptr).
  std::vector<Row> rows(const char* path = nullptr) {
    media_info_s* found = nullptr;
    size_t count = 0;
    EXPECT_EQ(media_content_list(path, &found, &count), MEDIA_CONTENT_ERROR_NONE);
    std::vector<Row> out;
    for (size_t i = 0; i < count; ++i)
      out.push_back({found[i].path, found[i].mime_type, found[i].width, found[i].height,
                     (long long)found[i].size, (long long)found[i].modified_time,
                     (long long)found[i].added_time});
    // The rows are freed only after their strings have been copied into std::string.
    media_content_free_rows(found, count);
    return out;
  }
  bool png(const std::string& name, int w, int h) {
    return pictavo::test::writePng(mDir.file(name), w, h, pictavo::test::flat(128, 128, 128));
  }
  pictavo::test::TempDir mDir;
  // Members are built in declaration order, so mDir exists before its path is used here.
  pictavo::test::ScopedEnv mDb{"PICTAVO_MEDIA_DB", mDir.file("media.db").c_str()};
};

}  // namespace

// A rescan refreshes the one row of a file and keeps the time it was first
// added; other names of the file (relative, through "..") find the same
// row, which holds the absolute, resolved path.
TEST_F(MediaContentTest, ScanRecordsAndRefreshesOneRowPerFile) {
  const std::string file = mDir.file("one.png");
  ASSERT_TRUE(png("one.png", 40, 30));
  // Without a connection the scan is refused.
  EXPECT_EQ(media_content_scan_file(file.c_str()), MEDIA_CONTENT_ERROR_INVALID_OPERATION);  // not connected
  ASSERT_EQ(media_content_connect(), MEDIA_CONTENT_ERROR_NONE);
  ASSERT_EQ(media_content_scan_file(file.c_str()), MEDIA_CONTENT_ERROR_NONE);
  std::vector<Row> first = rows(file.c_str());
  ASSERT_EQ(first.size(), 1u);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(std::tuple(first[0].mime, first[0].width, first[0].height, first[0].size, first[0].modified),
            std::tuple(std::string("image/png"), 40, 30, (long long)st.st_size, (long long)st.st_mtime));
  EXPECT_GT(first[0].added, 0);
  // The file is rewritten at a new size, so the rescan must update its row.
  ASSERT_TRUE(png("one.png", 64, 48));
  ASSERT_EQ(mkdir(mDir.file("sub").c_str(), 0755), 0);
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(mDir.path().c_str()), 0);
  // After the chdir, both relative names resolve to the same file.
  for (const char* name : {"one.png", "./sub/../one.png"})
    EXPECT_EQ(media_content_scan_file(name), MEDIA_CONTENT_ERROR_NONE);
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
  const std::vector<Row> all = rows();
  ASSERT_EQ(all.size(), 1u);
  char* real = realpath(file.c_str(), nullptr);
  EXPECT_EQ(all[0].path, real);
  free(real);
  // The size is refreshed, while the time it was first added stays the same.
  EXPECT_EQ(std::tuple(all[0].width, all[0].height, all[0].added), std::tuple(64, 48, first[0].added));
  EXPECT_EQ(media_content_disconnect(), MEDIA_CONTENT_ERROR_NONE);
  // A second disconnect, with no connection open, is refused.
  EXPECT_EQ(media_content_disconnect(), MEDIA_CONTENT_ERROR_INVALID_OPERATION);
}

TEST_F(MediaContentTest, RefusesWhatIsNotAnImageFileAndConnectionsNest) {
  ASSERT_TRUE(pictavo::test::writeFileBytes(mDir.file("notes.jpg"), "plain text, not a picture"));
  // A PNG cut short before its header ends; a JPEG whose segments run past the end.
  ASSERT_TRUE(
      pictavo::test::writeFileBytes(mDir.file("cut.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIH", 14)));
  ASSERT_TRUE(
      pictavo::test::writeFileBytes(mDir.file("cut.jpg"), std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6)));
  ASSERT_EQ(media_content_connect(), MEDIA_CONTENT_ERROR_NONE);
  // Two connects need two disconnects; the scans below run with one connection still open.
  ASSERT_EQ(media_content_connect(), MEDIA_CONTENT_ERROR_NONE);
  EXPECT_EQ(media_content_disconnect(), MEDIA_CONTENT_ERROR_NONE);  // still open until the last disconnect
  // A missing file, a directory, text under an image name, and two truncated images are all
  // refused.
  for (const std::string& bad : {mDir.file("missing.jpg"), mDir.path(), mDir.file("notes.jpg"),
                                 mDir.file("cut.png"), mDir.file("cut.jpg")})
    EXPECT_NE(media_content_scan_file(bad.c_str()), MEDIA_CONTENT_ERROR_NONE) << bad;
  EXPECT_NE(media_content_scan_file(nullptr), MEDIA_CONTENT_ERROR_NONE);
  EXPECT_EQ(media_content_disconnect(), MEDIA_CONTENT_ERROR_NONE);
  // Listing works after the last disconnect, and nothing was stored.
  EXPECT_TRUE(rows().empty());
}

TEST_F(MediaContentTest, TwoProcessesWritingAtOnceKeepTheDatabaseWhole) {
  constexpr int kFilesPerProcess = 40;
  auto name = [](int p, int i) { return "p" + std::to_string(p) + "_" + std::to_string(i) + ".png"; };
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kFilesPerProcess; ++i) ASSERT_TRUE(png(name(p, i), 8 + i, 8));
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      int failures = 0;
      // Each scan connects and disconnects, as the application does.
      for (int i = 0; i < kFilesPerProcess; ++i) {
        failures += media_content_connect() != MEDIA_CONTENT_ERROR_NONE;
        failures += media_content_scan_file(mDir.file(name(p, i)).c_str()) != MEDIA_CONTENT_ERROR_NONE;
        failures += media_content_disconnect() != MEDIA_CONTENT_ERROR_NONE;
      }
      // _exit ends the child without running destructors or returning into the test framework, so
      // only the parent cleans up the directory and reports the test.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every file from both children is present: 2 × 40 = 80 rows.
  EXPECT_EQ(rows().size(), 2u * kFilesPerProcess);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(mDir.file("media.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // The check returns a single row reading "ok" when the file is sound.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
