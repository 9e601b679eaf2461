#include "platform/sqlite_store.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/CLyLog.h"
#include "platform/core/CLyRegularFile.h"
#include "platform/core/app_common.h"

namespace platform_db {

namespace {
// Another process holding the write lock normally finishes within
// milliseconds; wait this long before giving up.
constexpr int kBusyTimeoutMs = 5000;
// What keeps the database from being used: "" when it is sound, else the
// check's first finding or the error that stopped it (a lock held too long).
std::string quickCheck(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  const bool ran = sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &stmt, nullptr) == SQLITE_OK &&
                   sqlite3_step(stmt) == SQLITE_ROW;
  const char* verdict = ran ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : nullptr;
  std::string problem = verdict ? (strcmp(verdict, "ok") == 0 ? "" : verdict) : sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return problem;
}

}  // namespace

std::string storePath(const char* envOverride, const char* name) {
  if (const char* path = getenv(envOverride); path && *path) return path;
  char* data = app_get_data_path();
  if (!data) return "";
  std::string path = std::string(data) + name;
  free(data);
  return path;
}

sqlite3* openStore(const std::string& path, const char* schema) {
  if (path.empty()) {
    LYLOG_E("No data folder for the database");
    return nullptr;
  }
  // A FIFO or a device in the database's place would block the first read.
  CLyFileError reason = LY_FILE_OK;
  if (!CLyRegularFile::check(path.c_str(), &reason) && reason != LY_FILE_NOT_FOUND) {
    LYLOG_E("Cannot open %s: %s", path.c_str(), CLyRegularFile::describe(reason));
    return nullptr;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    LYLOG_E("Cannot open %s: %s", path.c_str(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // A damaged file is left exactly as it is, for the user or a repair tool:
  // nothing is written into a database that fails its check.
  if (const std::string problem = quickCheck(db); !problem.empty()) {
    LYLOG_E("Cannot use %s: %s", path.c_str(), problem.c_str());
    sqlite3_close(db);
    return nullptr;
  }
  char* error = nullptr;
  // WAL lets readers and one writer work at once across processes; the
  // journal mode is a property of the file, so setting it again is harmless.
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &error);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, schema, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    LYLOG_E("Cannot prepare %s: %s", path.c_str(), error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

char* dupColumn(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? strdup(reinterpret_cast<const char*>(text)) : nullptr;
}

}  // namespace platform_db
