// Files the program reads: only regular files are opened, never anything
// that could block, and every refusal keeps its reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/core/CLyRegularFile.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {
// Every case is asked twice: by open, whose descriptor is closed if it opened, and by check, which
// must report the same reason.
CLyFileError reasonOf(const std::string& path) {
  CLyFileError error = LY_FILE_OK;
  const int fd = CLyRegularFile::open(path.c_str(), &error);
  if (fd >= 0) close(fd);
  CLyFileError checked = LY_FILE_OK;
  CLyRegularFile::check(path.c_str(), &checked);
  EXPECT_EQ(checked, error) << path;
  return error;
}
}  // namespace

TEST(RegularFile, RefusesAnythingButARegularFileWithItsReason) {
  TempDir dir;
  ASSERT_TRUE(writeFileBytes(dir.file("a.txt"), "hello"));
  EXPECT_EQ(reasonOf(dir.file("missing")), LY_FILE_NOT_FOUND);
  // A path below a regular file counts as not found.
  EXPECT_EQ(reasonOf(dir.file("a.txt/below")), LY_FILE_NOT_FOUND);
  EXPECT_EQ(reasonOf(""), LY_FILE_NOT_FOUND);
  // A directory and a device are both refused as not regular.
  EXPECT_EQ(reasonOf(dir.path()), LY_FILE_NOT_REGULAR);
  EXPECT_EQ(reasonOf("/dev/null"), LY_FILE_NOT_REGULAR);
  {
    // open, check, read and openStream are all tried inside the trap's scope, so sprung shows
    // whether any of them waited on the FIFO.
    FifoTrap fifo(dir.file("fifo"));
    EXPECT_EQ(reasonOf(dir.file("fifo")), LY_FILE_NOT_REGULAR);
    std::string content;
    EXPECT_FALSE(CLyRegularFile::read(dir.file("fifo").c_str(), content, 100));
    EXPECT_EQ(CLyRegularFile::openStream(dir.file("fifo").c_str()), nullptr);
    EXPECT_FALSE(fifo.sprung()) << "something waited on the FIFO";
  }
  EXPECT_EQ(reasonOf(dir.file("a.txt")), LY_FILE_OK);

  // A link to a regular file is followed.
  ASSERT_EQ(symlink(dir.file("a.txt").c_str(), dir.file("link").c_str()), 0);
  std::string content;
  CLyFileError error = LY_FILE_READ_ERROR;
  // The limit of 5 equals the file's size, so it reads. The limit of 4 below is one byte short and
  // gives LY_FILE_TOO_LARGE.
  ASSERT_TRUE(CLyRegularFile::read(dir.file("link").c_str(), content, 5, &error));
  EXPECT_EQ(content, "hello");
  EXPECT_EQ(error, LY_FILE_OK);
  EXPECT_FALSE(CLyRegularFile::read(dir.file("a.txt").c_str(), content, 4, &error));
  EXPECT_EQ(error, LY_FILE_TOO_LARGE);
  FILE* stream = CLyRegularFile::openStream(dir.file("a.txt").c_str());
  ASSERT_NE(stream, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(fread(buffer, 1, sizeof buffer, stream), 5u);
  fclose(stream);

  // Unreadable for anybody but root.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.file("a.txt").c_str(), 0), 0);
  const std::string locked = dir.file("a.txt");
  EXPECT_EQ(runUnprivileged([&] { return static_cast<int>(reasonOf(locked)); }), LY_FILE_PERMISSION_DENIED);

  // Every reason reads differently.
  std::set<std::string> texts;
  // Walks every code from LY_FILE_OK to LY_FILE_READ_ERROR. The set reaches that count only if no
  // two descriptions are alike.
  for (int e = LY_FILE_OK; e <= LY_FILE_READ_ERROR; ++e)
    texts.insert(CLyRegularFile::describe(static_cast<CLyFileError>(e)));
  EXPECT_EQ(texts.size(), static_cast<size_t>(LY_FILE_READ_ERROR + 1));
}
