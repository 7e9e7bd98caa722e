#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/store_test_access.h"
#include "fakes/temp_home.h"
#include "store/app_store.h"

namespace sentrel::store {

// Runs SQL on a raw connection; a failure is a fault of the test itself.
inline void exec_sql(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string cause = message != nullptr ? message : "?";
    sqlite3_free(message);
    throw std::runtime_error("test SQL failed: " + cause + " in " + sql);
  }
}

// Every row of a query, each row's columns joined by '|' (NULL written as "NULL").
inline std::vector<std::string> rows_of(sqlite3* db, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("test query failed: ") + sqlite3_errmsg(db));
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (i > 0) row += "|";
      const auto* text = sqlite3_column_text(statement, i);
      row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  return rows;
}

// A fresh temporary HOME and a store opened in it.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = AppStore::open();
    ASSERT_TRUE(opened) << opened.error();
    store_ = *opened;
  }

  void exec(const std::string& sql) {
    AppStoreTestAccess::with_connection(*store_, [&](sqlite3* db) { exec_sql(db, sql); });
  }
  std::vector<std::string> rows(const std::string& sql) {
    return AppStoreTestAccess::with_connection(*store_,
                                               [&](sqlite3* db) { return rows_of(db, sql); });
  }

  testing::TempHome home_;
  std::shared_ptr<AppStore> store_;
};

}  // namespace sentrel::store
