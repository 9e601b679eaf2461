/*
 * Stores usage records in an SQLite table and reads them back as C arrays. A manager handle owns
 * one open connection, whose inserts its mutex serialises. brelmo_log_list opens its own
 * connection to the same store on each call, so it needs no handle. The strings in listed records
 * are heap copies that brelmo_log_free_records releases.
 */
#include "platform/brelmo_log.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/core/CLyLog.h"
#include "platform/sqlite_store.h"

// db stays open for the handle's whole life, until brelmo_log_manager_destroy closes it.
struct _brelmo_log_manager_s {
  std::mutex mutex;
  sqlite3* db = nullptr;
};

namespace {

// Applied on every open; IF NOT EXISTS keeps existing rows. extra and value may be NULL.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS usage_log ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  uri TEXT NOT NULL,"
    "  app_id TEXT NOT NULL,"
    "  feature TEXT NOT NULL,"
    "  extra TEXT,"
    "  value TEXT,"
    "  time INTEGER NOT NULL);";

std::string dbPath() {
  return platform_db::storePath("PICTAVO_USAGE_LOG_DB", "usage_log.db");
}

// Returns nullptr whenever bundle_get_str fails for the key.
const char* bundleValue(bundle* data, const char* key) {
  char* value = nullptr;
  return bundle_get_str(data, key, &value) == BUNDLE_ERROR_NONE ? value : nullptr;
}

}  // namespace

extern "C" int brelmo_log_manager_create(brelmo_log_manager_h* handle) {
  if (!handle) return BRELMO_LOG_ERROR_INVALID_PARAMETER;
  *handle = nullptr;
  auto* manager = new (std::nothrow) _brelmo_log_manager_s;
  if (!manager) return BRELMO_LOG_ERROR_OUT_OF_MEMORY;
  // A failed open deletes the manager and leaves *handle null.
  manager->db = platform_db::openStore(dbPath(), kSchema);
  if (!manager->db) {
    delete manager;
    return BRELMO_LOG_ERROR_DB_FAILED;
  }
  *handle = manager;
  return BRELMO_LOG_ERROR_NONE;
}

extern "C" int brelmo_log_manager_destroy(brelmo_log_manager_h handle) {
  if (!handle) return BRELMO_LOG_ERROR_INVALID_PARAMETER;
  sqlite3_close(handle->db);
  delete handle;
  return BRELMO_LOG_ERROR_NONE;
}

extern "C" int brelmo_log_manager_insert(brelmo_log_manager_h handle, const char* uri, bundle* data,
                                         brelmo_log_insert_cb callback, void* user_data) {
  if (!handle || !uri || !data || strncmp(uri, "content://", 10) != 0)
    return BRELMO_LOG_ERROR_INVALID_PARAMETER;
  const char* appId = bundleValue(data, "app_id");
  const char* feature = bundleValue(data, "feature");
  if (!appId || !feature) return BRELMO_LOG_ERROR_INVALID_PARAMETER;
  const char* extra = bundleValue(data, "extra");
  const char* value = bundleValue(data, "value");

  int result = BRELMO_LOG_ERROR_NONE;
  {
    // The lock spans prepare to finalize, so two inserts on one handle never use the connection at
    // the same time.
    std::lock_guard<std::mutex> lock(handle->mutex);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle->db,
                                "INSERT INTO usage_log (uri, app_id, feature, extra, value, time)"
                                " VALUES (?1, ?2, ?3, ?4, ?5, ?6);",
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, uri, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, appId, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 3, feature, -1, SQLITE_TRANSIENT);
      // A parameter left unbound stays NULL in SQLite, so a missing extra or value is stored as
      // NULL.
      if (extra) sqlite3_bind_text(stmt, 4, extra, -1, SQLITE_TRANSIENT);
      if (value) sqlite3_bind_text(stmt, 5, value, -1, SQLITE_TRANSIENT);
      // The time is stored as whole seconds since the epoch.
      sqlite3_bind_int64(stmt, 6, time(nullptr));
      rc = sqlite3_step(stmt);
    }
    // Also reached when prepare failed and stmt is null; rc is then not SQLITE_DONE, so the
    // failure is logged.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
      LYLOG_E("usage log insert failed: %s", sqlite3_errmsg(handle->db));
      result = BRELMO_LOG_ERROR_DB_FAILED;
    }
  }
  // The callback runs synchronously after the lock is released, with the same result that is
  // returned.
  if (callback) callback(result, user_data);
  return result;
}

extern "C" int brelmo_log_list(brelmo_log_record_s** records, size_t* count) {
  if (!records || !count) return BRELMO_LOG_ERROR_INVALID_PARAMETER;
  *records = nullptr;
  *count = 0;
  // A fresh connection that creates the table if needed, so an empty store yields no records and
  // success.
  sqlite3* db = platform_db::openStore(dbPath(), kSchema);
  if (!db) return BRELMO_LOG_ERROR_DB_FAILED;
  sqlite3_stmt* stmt = nullptr;
  std::vector<brelmo_log_record_s> found;
  int rc =
      sqlite3_prepare_v2(db, "SELECT id, uri, app_id, feature, extra, value, time FROM usage_log ORDER BY id",
                         -1, &stmt, nullptr);
  rc = platform_db::readRows(stmt, rc, found, [](sqlite3_stmt* row) {
    brelmo_log_record_s record = {};
    record.id = sqlite3_column_int64(row, 0);
    record.uri = platform_db::dupColumn(row, 1);
    record.app_id = platform_db::dupColumn(row, 2);
    record.feature = platform_db::dupColumn(row, 3);
    record.extra = platform_db::dupColumn(row, 4);
    record.value = platform_db::dupColumn(row, 5);
    record.time = sqlite3_column_int64(row, 6);
    return record;
  });
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // Only a complete read with at least one row hands the records over; an empty table returns NONE
  // with *records null and *count 0.
  if (rc == SQLITE_DONE && !found.empty() && platform_db::toCArray(found, records, count))
    return BRELMO_LOG_ERROR_NONE;
  for (brelmo_log_record_s& record : found) {
    free(record.uri);
    free(record.app_id);
    free(record.feature);
    free(record.extra);
    free(record.value);
  }
  if (rc != SQLITE_DONE) return BRELMO_LOG_ERROR_DB_FAILED;
  // A read that produced rows but could not be handed over is reported as OUT_OF_MEMORY.
  return found.empty() ? BRELMO_LOG_ERROR_NONE : BRELMO_LOG_ERROR_OUT_OF_MEMORY;
}

// A null array is ignored, so the empty result of brelmo_log_list can be passed straight in.
extern "C" void brelmo_log_free_records(brelmo_log_record_s* records, size_t count) {
  if (!records) return;
  for (size_t i = 0; i < count; ++i) {
    free(records[i].uri);
    free(records[i].app_id);
    free(records[i].feature);
    free(records[i].extra);
    free(records[i].value);
  }
  free(records);
}
