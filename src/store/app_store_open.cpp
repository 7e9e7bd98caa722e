// Opening the store: the connection, the six tables and the migrations that every
// opening repeats (added columns, adoption of chat messages older than sessions).
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "store/app_store.h"
#include "store/settings.h"
#include "store/sqlite_statement.h"
#include "util/clock.h"
#include "util/private_files.h"

namespace sentrel::store {

namespace {

constexpr const char* kCreateAlerts =
    "CREATE TABLE IF NOT EXISTS alerts ("
    "id TEXT PRIMARY KEY, "
    "ts INTEGER NOT NULL, "
    "verdict TEXT NOT NULL, "
    "confidence REAL NOT NULL, "
    "category TEXT NOT NULL, "
    "summary TEXT NOT NULL, "
    "recommended_action TEXT NOT NULL, "
    "evidence TEXT NOT NULL, "
    "intervene INTEGER NOT NULL, "
    "source TEXT NOT NULL, "
    "engine TEXT NOT NULL, "
    "model TEXT NOT NULL, "
    "acted TEXT NOT NULL, "
    "hash_prev TEXT NOT NULL, "
    "hash_this TEXT NOT NULL, "
    "thumb TEXT)";

// chat_messages is created without session_id: the column is always added by the
// migration, so old and new databases end up with the same column order.
constexpr const char* kCreateV2Tables =
    "CREATE TABLE IF NOT EXISTS chat_messages ("
    "id TEXT PRIMARY KEY, "
    "role TEXT NOT NULL, "
    "content TEXT NOT NULL, "
    "ts INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS known_devices ("
    "mac TEXT PRIMARY KEY, "
    "ip TEXT NOT NULL, "
    "vendor TEXT NOT NULL, "
    "known INTEGER NOT NULL, "
    "first_seen INTEGER NOT NULL, "
    "last_seen INTEGER NOT NULL, "
    "last_alerted INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS supply_chain_findings ("
    "id TEXT PRIMARY KEY, "
    "ecosystem TEXT NOT NULL, "
    "name TEXT NOT NULL, "
    "version TEXT NOT NULL, "
    "source_path TEXT NOT NULL, "
    "severity TEXT NOT NULL, "
    "advisory TEXT NOT NULL, "
    "ts INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS egress_log ("
    "rowid_pk INTEGER PRIMARY KEY AUTOINCREMENT, "
    "ts INTEGER NOT NULL, "
    "endpoint TEXT NOT NULL, "
    "bytes INTEGER NOT NULL, "
    "model TEXT NOT NULL, "
    "suppressed INTEGER NOT NULL, "
    "reason TEXT NOT NULL);";

constexpr const char* kCreateChatSessions =
    "CREATE TABLE IF NOT EXISTS chat_sessions ("
    "id TEXT PRIMARY KEY, "
    "title TEXT NOT NULL DEFAULT '', "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL)";

Status with_label(const char* label, Status status) {
  if (!status) return fail(label + status.error());
  return ok();
}

// Messages stored before sessions existed join one session, "legacy". A failed count
// only postpones the adoption to a later opening.
Status adopt_sessionless_messages(sql::Connection& db) {
  if (sql::count_or_zero(db, "SELECT COUNT(*) FROM chat_messages WHERE session_id = ''") == 0) {
    return ok();
  }

  const auto now = static_cast<std::int64_t>(util::unix_ms());
  if (auto inserted = with_label(
          "legacy session: ",
          sql::execute(db,
                       "INSERT OR IGNORE INTO chat_sessions (id, title, created_at, updated_at) "
                       "VALUES ('legacy', 'Earlier conversation', ?1, ?1)",
                       {now}));
      !inserted) {
    return inserted;
  }
  return with_label(
      "adopt legacy chat rows: ",
      sql::execute(db, "UPDATE chat_messages SET session_id = 'legacy' WHERE session_id = ''"));
}

// The database holds chats, alert summaries and the egress log. SQLite would create it
// 0644 (less the umask) and gives its journal files the database's own mode, so the file
// is made 0600 before SQLite opens it; a folder, database or leftover journal from an
// earlier version is tightened. Failures are ignored: if the file cannot be used, SQLite
// says so when it opens it.
void keep_database_private(const std::filesystem::path& dir, const std::filesystem::path& file) {
  (void)util::restrict_to_owner(dir);
  (void)util::create_private_file(file);
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    (void)util::restrict_to_owner(file.string() + side);
  }
}

Status set_up_tables(sql::Connection& db) {
  if (auto s = with_label("create alerts: ", sql::execute(db, kCreateAlerts)); !s) return s;
  if (auto s = ensure_column(db.get(), "alerts", "thumb", "TEXT"); !s) return s;
  if (auto s = with_label("create v2 tables: ", sql::execute_batch(db.get(), kCreateV2Tables));
      !s) {
    return s;
  }
  if (auto s =
          ensure_column(db.get(), "known_devices", "last_alerted", "INTEGER NOT NULL DEFAULT 0");
      !s) {
    return s;
  }
  if (auto s = with_label("create chat_sessions: ", sql::execute(db, kCreateChatSessions)); !s) {
    return s;
  }
  if (auto s = ensure_column(db.get(), "chat_messages", "session_id", "TEXT NOT NULL DEFAULT ''");
      !s) {
    return s;
  }
  return adopt_sessionless_messages(db);
}

// One transaction for the whole set-up: a new database then costs one journal sync
// instead of one per statement (about a tenth of a second before the first window on a
// first start), and an opening that changes nothing writes nothing.
Status set_up_schema(sql::Connection& db) {
  if (auto begun = with_label("begin schema: ", sql::execute(db.get(), "BEGIN")); !begun) {
    return begun;
  }
  const Status tables = set_up_tables(db);
  if (!tables) {
    (void)sql::execute(db.get(), "ROLLBACK");
    return tables;
  }
  return with_label("commit schema: ", sql::execute(db.get(), "COMMIT"));
}

}  // namespace

AppStore::AppStore(sqlite3* connection) : state_(StoreState(connection)), handle_(connection) {}

AppStore::~AppStore() {
  sqlite3_close_v2(handle_);
}

Result<std::shared_ptr<AppStore>> AppStore::open() {
  const auto dir = config_dir();
  if (!dir) return fail(dir.error());
  const std::string path = (*dir / "sentrel.sqlite3").string();
  keep_database_private(*dir, path);

  sqlite3* db = nullptr;
  // No SQLite-level serialisation: the store's own lock already serialises every use.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string cause = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM);
    sqlite3_close_v2(db);
    return fail("open db: " + cause);
  }
  if (sqlite3_busy_timeout(db, 5000) != SQLITE_OK) {
    std::string cause = sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    return fail("open db: " + cause);
  }

  std::shared_ptr<AppStore> store(new AppStore(db));
  {
    auto guard = store->state_.lock();
    if (!guard) return fail("lock: " + guard.error());
    if (auto schema = set_up_schema((*guard)->connection); !schema) return fail(schema.error());
    // The chain tip is read once here and then kept with every insert.
    (*guard)->tip.watch((*guard)->connection.get());
    (void)(*guard)->tip.latest_hash((*guard)->connection);
  }
  return store;
}

Status ensure_column(sqlite3* connection, std::string_view table, std::string_view column,
                     std::string_view declaration) {
  // Only the program's own fixed names reach this splice, never outside input.
  auto statement =
      sql::Statement::prepare(connection, "PRAGMA table_info(" + std::string(table) + ")");
  if (!statement) return fail("pragma: " + statement.error());
  bool found = false;
  for (bool first = true;; first = false) {
    auto has_row = statement->step();
    if (!has_row) {
      if (first) return fail("pragma query: " + has_row.error());
      break;  // a later stepping error only ends the listing early
    }
    if (!*has_row) break;
    if (auto name = statement->text(1); name && *name == column) {
      found = true;
      break;
    }
  }
  if (found) return ok();
  const std::string alter = "ALTER TABLE " + std::string(table) + " ADD COLUMN " +
                            std::string(column) + " " + std::string(declaration);
  return with_label("alter add: ", sql::execute(connection, alter));
}

}  // namespace sentrel::store
