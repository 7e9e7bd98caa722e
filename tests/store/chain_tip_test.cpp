// The store keeps the chain tip (the latest alert) between inserts instead of reading the
// whole table each time. Whatever changes the table in between, the next alert must still
// link to the alert that the table itself says is latest.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "fakes/stored_state.h"
#include "store/store_fixture.h"

namespace sentrel::store {
namespace {

const std::string kZeros(64, '0');

Verdict verdict_at(const std::string& id, std::uint64_t ts) {
  return testing::sample_verdict(id, ts, "danger", "phishing");
}

class ChainTipTest : public StoreTest {
 protected:
  // The hash the next alert must link to, by the lookup that defines the latest alert.
  std::string latest_in_table() {
    const auto latest = rows("SELECT hash_this FROM alerts ORDER BY ts DESC, rowid DESC LIMIT 1");
    return latest.empty() ? kZeros : latest.front();
  }

  // Runs SQL on a second connection to the same file, as another process would.
  void exec_elsewhere(const std::string& sql) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((home_.data_dir() / "sentrel.sqlite3").c_str(), &other), SQLITE_OK);
    exec_sql(other, sql);
    sqlite3_close(other);
  }

  AlertRecord insert(const std::string& id, std::uint64_t ts) {
    auto stored = store_->insert_alert(verdict_at(id, ts), "none");
    if (!stored) ADD_FAILURE() << id << ": " << stored.error();
    return stored.value_or(AlertRecord{});
  }
};

TEST_F(ChainTipTest, TheNextAlertLinksToTheTablesLatestWhateverChangedIt) {
  const struct {
    const char* change;
    bool moves_latest;  // else the point is that the latest stays b
    std::function<void()> apply;
  } cases[] = {
      {"cleared on the store's connection", true, [this] { exec("DELETE FROM alerts"); }},
      {"latest moved back on the store's connection", true,
       [this] { exec("UPDATE alerts SET ts = 50 WHERE id = 'b'"); }},
      {"latest deleted by another connection", true,
       [this] { exec_elsewhere("DELETE FROM alerts WHERE id = 'b'"); }},
      {"newer alert written by another connection", true,
       [this] {
         exec_elsewhere(
             "INSERT INTO alerts VALUES ('x', 250, 'danger', 0.9, 'c', 's', 'r', '[]', 0, "
             "'auto', 'cloud', 'm', 'none', 'p', 'hash-of-x', NULL)");
       }},
      {"latest replaced by an older alert of the same id", true, [this] { insert("b", 50); }},
      {"insert rolled back with its transaction", false,
       [this] {
         exec("BEGIN");
         insert("d", 400);
         exec("ROLLBACK");
       }},
      {"insert undone by a trigger the store was opened with", false,
       [this] {
         exec(
             "CREATE TRIGGER undo AFTER INSERT ON alerts WHEN NEW.id = 'd' BEGIN "
             "DELETE FROM alerts WHERE id = NEW.id; END");
         store_ = *AppStore::open();
         insert("d", 400);
       }},
      {"store opened again", false, [this] { store_ = *AppStore::open(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    exec("DROP TRIGGER IF EXISTS undo");
    exec("DELETE FROM alerts");
    insert("a", 100);
    const AlertRecord b = insert("b", 200);
    c.apply();
    const std::string expected = latest_in_table();
    const AlertRecord next = insert("c", 300);
    EXPECT_EQ(next.hash_prev, expected);
    EXPECT_EQ(expected != b.hash_this, c.moves_latest);
  }
}

TEST_F(ChainTipTest, AFailedInsertLeavesTheTipWhereItWas) {
  insert("a", 100);
  const AlertRecord b = insert("b", 200);
  // No page left to grow into: the insert fails and is rolled back whole.
  const std::string pages = rows("PRAGMA page_count").front();
  exec("PRAGMA max_page_count = " + pages);
  Verdict large = verdict_at("d", 400);
  large.summary.assign(64 * 1024, 's');
  const auto refused = store_->insert_alert(large, "none");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "insert alert: database or disk is full");
  exec("PRAGMA max_page_count = 1073741823");

  EXPECT_EQ(insert("c", 300).hash_prev, b.hash_this);
}

}  // namespace
}  // namespace sentrel::store
