#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "store/store_fixture.h"

namespace sentrel::store {
namespace {

using Columns = std::vector<std::string>;

// PRAGMA table_info as "cid|name|type|notnull|default|pk" rows.
Columns columns_of(sqlite3* db, const std::string& table) {
  return rows_of(db, "PRAGMA table_info(" + table + ")");
}

// Every table's definition and every row, to show that an opening changed nothing.
std::vector<std::string> snapshot(sqlite3* db) {
  std::vector<std::string> all = rows_of(db, "SELECT name, sql FROM sqlite_master ORDER BY name");
  for (const char* table : {"alerts", "chat_messages", "chat_sessions", "known_devices",
                            "supply_chain_findings", "egress_log"}) {
    for (const auto& row : rows_of(db, std::string("SELECT rowid, * FROM ") + table)) {
      all.push_back(std::string(table) + ": " + row);
    }
  }
  return all;
}

const std::map<std::string, Columns>& expected_schema() {
  static const std::map<std::string, Columns> schema = {
      {"alerts",
       {"0|id|TEXT|0|NULL|1", "1|ts|INTEGER|1|NULL|0", "2|verdict|TEXT|1|NULL|0",
        "3|confidence|REAL|1|NULL|0", "4|category|TEXT|1|NULL|0", "5|summary|TEXT|1|NULL|0",
        "6|recommended_action|TEXT|1|NULL|0", "7|evidence|TEXT|1|NULL|0",
        "8|intervene|INTEGER|1|NULL|0", "9|source|TEXT|1|NULL|0", "10|engine|TEXT|1|NULL|0",
        "11|model|TEXT|1|NULL|0", "12|acted|TEXT|1|NULL|0", "13|hash_prev|TEXT|1|NULL|0",
        "14|hash_this|TEXT|1|NULL|0", "15|thumb|TEXT|0|NULL|0"}},
      {"chat_messages",
       {"0|id|TEXT|0|NULL|1", "1|role|TEXT|1|NULL|0", "2|content|TEXT|1|NULL|0",
        "3|ts|INTEGER|1|NULL|0", "4|session_id|TEXT|1|''|0"}},
      {"known_devices",
       {"0|mac|TEXT|0|NULL|1", "1|ip|TEXT|1|NULL|0", "2|vendor|TEXT|1|NULL|0",
        "3|known|INTEGER|1|NULL|0", "4|first_seen|INTEGER|1|NULL|0", "5|last_seen|INTEGER|1|NULL|0",
        "6|last_alerted|INTEGER|1|0|0"}},
      {"supply_chain_findings",
       {"0|id|TEXT|0|NULL|1", "1|ecosystem|TEXT|1|NULL|0", "2|name|TEXT|1|NULL|0",
        "3|version|TEXT|1|NULL|0", "4|source_path|TEXT|1|NULL|0", "5|severity|TEXT|1|NULL|0",
        "6|advisory|TEXT|1|NULL|0", "7|ts|INTEGER|1|NULL|0"}},
      {"egress_log",
       {"0|rowid_pk|INTEGER|0|NULL|1", "1|ts|INTEGER|1|NULL|0", "2|endpoint|TEXT|1|NULL|0",
        "3|bytes|INTEGER|1|NULL|0", "4|model|TEXT|1|NULL|0", "5|suppressed|INTEGER|1|NULL|0",
        "6|reason|TEXT|1|NULL|0"}},
      {"chat_sessions",
       {"0|id|TEXT|0|NULL|1", "1|title|TEXT|1|''|0", "2|created_at|INTEGER|1|NULL|0",
        "3|updated_at|INTEGER|1|NULL|0"}},
  };
  return schema;
}

void expect_exact_schema(sqlite3* db) {
  for (const auto& [table, columns] : expected_schema()) {
    EXPECT_EQ(columns_of(db, table), columns) << table;
  }
  // Six tables of our own plus the engine's sequence table for the AUTOINCREMENT key;
  // no index beyond the primary keys' own, no trigger, no view.
  EXPECT_EQ(
      rows_of(db,
              "SELECT type, name FROM sqlite_master WHERE name NOT LIKE "
              "'sqlite_autoindex_%' ORDER BY name"),
      (Columns{"table|alerts", "table|chat_messages", "table|chat_sessions", "table|egress_log",
               "table|known_devices", "table|sqlite_sequence", "table|supply_chain_findings"}));
}

TEST(AppStoreOpen, AFirstStartCreatesTheExactSchemaAndNoLegacySession) {
  testing::TempHome home;
  auto store = AppStore::open();
  ASSERT_TRUE(store) << store.error();
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "sentrel.sqlite3"));
  AppStoreTestAccess::with_connection(**store, [](sqlite3* db) {
    expect_exact_schema(db);
    EXPECT_TRUE(rows_of(db, "SELECT id FROM chat_sessions").empty());
  });
}

TEST(AppStoreOpen, AnOlderDatabaseIsUpgradedInOneOpeningAndUntouchedByTheNext) {
  testing::TempHome home;
  std::filesystem::create_directories(home.data_dir());
  const std::string path = (home.data_dir() / "sentrel.sqlite3").string();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    exec_sql(db, testing::read_file(testing::fixture_path("store/older_database.sql")));
    sqlite3_close(db);
  }

  std::vector<std::string> after_first;
  {
    auto store = AppStore::open();
    ASSERT_TRUE(store) << store.error();
    AppStoreTestAccess::with_connection(**store, [&](sqlite3* db) {
      expect_exact_schema(db);
      EXPECT_EQ(rows_of(db, "SELECT thumb FROM alerts"), Columns{"NULL"});
      EXPECT_EQ(rows_of(db, "SELECT mac, last_alerted FROM known_devices"),
                Columns{"aa:bb:cc:dd:ee:ff|0"});
      EXPECT_EQ(rows_of(db, "SELECT id, session_id FROM chat_messages ORDER BY id"),
                (Columns{"m-1|legacy", "m-2|legacy"}));
      after_first = snapshot(db);
    });
    const auto sessions = (*store)->chat_sessions();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    EXPECT_EQ(sessions->front().id, "legacy");
    EXPECT_EQ(sessions->front().title, "Earlier conversation");
    EXPECT_EQ(sessions->front().message_count, 2u);
    EXPECT_EQ(sessions->front().created_at, sessions->front().updated_at);
    const auto alerts = (*store)->recent_alerts(10);
    ASSERT_TRUE(alerts);
    ASSERT_EQ(alerts->size(), 1u);
    EXPECT_FALSE(alerts->front().thumb.has_value());
    EXPECT_EQ(alerts->front().verdict.evidence, std::vector<std::string>{"paypa1.com"});
  }

  {
    auto store = AppStore::open();
    ASSERT_TRUE(store) << store.error();
    AppStoreTestAccess::with_connection(**store, [&](sqlite3* db) {
      EXPECT_EQ(snapshot(db), after_first);
      // A message that somehow lost its session is adopted later into the same
      // "legacy" session, whose title and times stay as first written.
      exec_sql(db,
               "UPDATE chat_sessions SET title = 'Renamed', updated_at = 5 "
               "WHERE id = 'legacy'");
      exec_sql(db,
               "INSERT INTO chat_messages (id, role, content, ts) "
               "VALUES ('m-3', 'user', 'later', 7)");
    });
  }
  auto store = AppStore::open();
  ASSERT_TRUE(store) << store.error();
  AppStoreTestAccess::with_connection(**store, [](sqlite3* db) {
    EXPECT_EQ(rows_of(db, "SELECT session_id FROM chat_messages WHERE id = 'm-3'"),
              Columns{"legacy"});
    EXPECT_EQ(rows_of(db, "SELECT title, updated_at FROM chat_sessions"), Columns{"Renamed|5"});
  });
}

TEST(AppStoreOpen, ADataDirectoryThatCannotBeMadeFailsWithItsOwnText) {
  testing::TempHome home;
  testing::write_file(home.path() / "blocker", "x");
  testing::ScopedEnv data_home("XDG_DATA_HOME", (home.path() / "blocker").string());
  const auto store = AppStore::open();
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().rfind("create config dir: ", 0), 0u) << store.error();
}

TEST(AppStoreOpen, UnusableDatabaseFilesFailWithTheirStepsLabel) {
  testing::TempHome home;
  const auto file = home.data_dir() / "sentrel.sqlite3";
  std::filesystem::create_directories(file);
  const auto directory = AppStore::open();
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error(), "open db: unable to open database file");

  std::filesystem::remove(file);
  testing::write_file(file, std::string(4096, 'x'));
  const auto garbage = AppStore::open();
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error(), "create alerts: file is not a database");
}

TEST(EnsureColumn, AddsOnlyAMissingColumnMatchedExactly) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  exec_sql(db, "CREATE TABLE t (a TEXT)");
  EXPECT_TRUE(ensure_column(db, "t", "a", "TEXT"));
  EXPECT_TRUE(ensure_column(db, "t", "b", "INTEGER NOT NULL DEFAULT 0"));
  const auto duplicate = ensure_column(db, "t", "A", "TEXT");  // names compared by bytes
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error(), "alter add: duplicate column name: A");
  EXPECT_EQ(columns_of(db, "t"), (Columns{"0|a|TEXT|0|NULL|0", "1|b|INTEGER|1|0|0"}));
  const auto bad_pragma = ensure_column(db, "t)", "c", "TEXT");
  ASSERT_FALSE(bad_pragma);
  EXPECT_EQ(bad_pragma.error().rfind("pragma: ", 0), 0u) << bad_pragma.error();
  sqlite3_close(db);
}

}  // namespace
}  // namespace sentrel::store
