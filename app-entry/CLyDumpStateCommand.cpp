/*
 * Runs `pictavo --dump-state COLLAGE.jpg`: it checks the argument count, passes the path through
 * CLyRegularFile::check, then reads the state the collage carries with CLyCollageStateFile::read
 * and prints it as JSON on stdout, with exit status 0, 1 or 2.
 */
#include "app-entry/CLyDumpStateCommand.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/CLyCollageStateFile.h"
#include "platform/core/CLyLog.h"
#include "platform/core/CLyRegularFile.h"
#include "platform/core/dlog.h"

int runDumpStateCommand(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: pictavo --dump-state COLLAGE.jpg\n");
    return 2;
  }
  // The command reports every failure itself.
  if (!getenv("PICTAVO_LOG_LEVEL")) dlog_set_min_priority(DLOG_FATAL);
  const std::string path = argv[2];
  CLyFileError fileError = LY_FILE_OK;
  if (!CLyRegularFile::check(path.c_str(), &fileError)) {
    fprintf(stderr, "pictavo: %s: %s\n", path.c_str(), CLyRegularFile::describe(fileError));
    return 1;
  }
  CLyCollageState state;
  std::string why;
  switch (CLyCollageStateFile::read(path, state, &why)) {
    case CLyCollageStateFile::READ_OK:
      printf("%s\n", state.toJson(true).c_str());
      return 0;
    case CLyCollageStateFile::READ_BAD:
      fprintf(stderr, "pictavo: %s: damaged collage state: %s\n", path.c_str(), why.c_str());
      return 1;
    // Every read result other than READ_OK and READ_BAD is treated as a picture carrying no state,
    // with the reader's reason in `why`.
    default:
      fprintf(stderr, "pictavo: %s: no collage state (%s)\n", path.c_str(), why.c_str());
      return 1;
  }
}
