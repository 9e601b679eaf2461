#pragma once
// Opening the files the program reads without ever waiting on one: a path
// that does not name a regular file (a FIFO, a device, a folder, a socket)
// is refused before any open that could block, and every refusal keeps its
// reason so the user can be told which it was.

#include <cstdio>
#include <string>

enum CLyFileError : int {
  LY_FILE_OK = 0,
  LY_FILE_NOT_FOUND,
  LY_FILE_NOT_REGULAR,
  LY_FILE_PERMISSION_DENIED,
  LY_FILE_TOO_LARGE,   // larger than the caller reads (read() only)
  LY_FILE_READ_ERROR,  // any other system error
};

class CLyRegularFile {
 public:
  // A read-only descriptor (close-on-exec) on the regular file at `path`,
  // or -1 with the reason in *error (when given).
  static int open(const char* path, CLyFileError* error = nullptr);
  // The same as a buffered stream ("rb"); nullptr with the reason.
  static FILE* openStream(const char* path, CLyFileError* error = nullptr);
  // Whether `path` names a regular file, for files that a library opens by
  // name; false with the reason.
  static bool check(const char* path, CLyFileError* error = nullptr);
  // The whole file when it is at most `maxBytes` long; false with the reason.
  static bool read(const char* path, std::string& content, size_t maxBytes, CLyFileError* error = nullptr);
  // A short English text for a reason ("not found", "not a regular file"...).
  static const char* describe(CLyFileError error);
};
