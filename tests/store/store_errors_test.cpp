// Every store operation's failure labels: a poisoned lock, statements refused by the
// database (fault injection with temporary triggers), and unreadable rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "store/store_fixture.h"

namespace sentrel::store {
namespace {

using StoreErrorsTest = StoreTest;

// The error text of a Result, or "ok".
template <class T>
std::string outcome(const Result<T>& result) {
  return result ? std::string("ok") : result.error();
}

struct Operation {
  const char* name;
  std::function<std::string(AppStore&)> run;
};

std::vector<Operation> every_failing_operation() {
  const Verdict verdict = Verdict::safe_local("v-1", 1);
  return {
      {"insert_alert", [=](AppStore& s) { return outcome(s.insert_alert(verdict, "none")); }},
      {"recent_alerts", [](AppStore& s) { return outcome(s.recent_alerts(5)); }},
      {"filter_alerts", [](AppStore& s) { return outcome(s.filter_alerts("danger", "x", 1, 5)); }},
      {"chat_default_session", [](AppStore& s) { return outcome(s.chat_default_session()); }},
      {"chat_new_session", [](AppStore& s) { return outcome(s.chat_new_session()); }},
      {"chat_sessions", [](AppStore& s) { return outcome(s.chat_sessions()); }},
      {"chat_append", [](AppStore& s) { return outcome(s.chat_append("s", "user", "hi", 1)); }},
      {"chat_recent", [](AppStore& s) { return outcome(s.chat_recent("s", 80)); }},
      {"chat_clear", [](AppStore& s) { return outcome(s.chat_clear("s")); }},
      {"chat_clear_all", [](AppStore& s) { return outcome(s.chat_clear_all()); }},
      {"chat_delete_session", [](AppStore& s) { return outcome(s.chat_delete_session("s")); }},
      {"list_devices", [](AppStore& s) { return outcome(s.list_devices()); }},
      {"upsert_device", [](AppStore& s) { return outcome(s.upsert_device("m", "i", "v", 1, 0)); }},
      {"list_supply_chain_findings",
       [](AppStore& s) { return outcome(s.list_supply_chain_findings()); }},
      {"replace_supply_chain_findings",
       [](AppStore& s) { return outcome(s.replace_supply_chain_findings({}, 1)); }},
      {"log_egress", [](AppStore& s) { return outcome(s.log_egress(EgressRow{})); }},
      {"recent_egress", [](AppStore& s) { return outcome(s.recent_egress(0)); }},
  };
}

TEST_F(StoreErrorsTest, APoisonedLockFailsEveryOperationAndZeroesTheCounts) {
  ASSERT_TRUE(store_->insert_alert(Verdict::safe_local("before", 1), "none"));
  ASSERT_TRUE(store_->replace_supply_chain_findings({{"npm", "a", "1", "p", "high", "x"}}, 1));
  ASSERT_EQ(store_->count(), 1u);
  ASSERT_EQ(store_->supply_chain_findings_count(), 1u);

  AppStoreTestAccess::poison(*store_);
  for (const auto& op : every_failing_operation()) {
    EXPECT_EQ(op.run(*store_), "lock: poisoned lock: another task failed inside") << op.name;
  }
  EXPECT_EQ(store_->count(), 0u);
  EXPECT_EQ(store_->supply_chain_findings_count(), 0u);
}

TEST_F(StoreErrorsTest, RefusedStatementsCarryTheirOwnLabelAndLeaveTheStoreUsable) {
  // Each case refuses one kind of statement with a temporary trigger.
  const auto refuse = [](const std::string& when, const std::string& table) {
    return "CREATE TEMP TRIGGER refuse BEFORE " + when + " ON main." + table +
           " BEGIN SELECT RAISE(ABORT, 'refused'); END";
  };
  ASSERT_TRUE(store_->upsert_device("known-mac", "i", "v", 1, 0));
  const struct {
    std::string trigger;
    std::function<std::string(AppStore&)> run;
    const char* error;
  } cases[] = {
      {refuse("INSERT", "alerts"),
       [](AppStore& s) { return outcome(s.insert_alert(Verdict::safe_local("a", 1), "none")); },
       "insert alert: refused"},
      {refuse("INSERT", "chat_sessions"), [](AppStore& s) { return outcome(s.chat_new_session()); },
       "new session: refused"},
      {refuse("INSERT", "chat_sessions") + "; DELETE FROM main.chat_sessions",
       [](AppStore& s) { return outcome(s.chat_default_session()); }, "new session: refused"},
      {refuse("INSERT", "chat_messages"),
       [](AppStore& s) { return outcome(s.chat_append("s", "user", "hi", 1)); },
       "chat insert: refused"},
      {refuse("UPDATE OF title", "chat_sessions"),
       [](AppStore& s) { return outcome(s.chat_append("s", "user", "hi", 1)); },
       "title session: refused"},
      {refuse("UPDATE OF updated_at", "chat_sessions"),
       [](AppStore& s) { return outcome(s.chat_append("s", "assistant", "hi", 1)); },
       "touch session: refused"},
      {refuse("DELETE", "chat_messages"), [](AppStore& s) { return outcome(s.chat_clear("s")); },
       "chat clear: refused"},
      {refuse("DELETE", "chat_messages"), [](AppStore& s) { return outcome(s.chat_clear_all()); },
       "chat clear: refused"},
      {refuse("DELETE", "chat_sessions"), [](AppStore& s) { return outcome(s.chat_clear_all()); },
       "sessions clear: refused"},
      {refuse("DELETE", "chat_messages"),
       [](AppStore& s) { return outcome(s.chat_delete_session("s")); },
       "delete session messages: refused"},
      {refuse("DELETE", "chat_sessions"),
       [](AppStore& s) { return outcome(s.chat_delete_session("s")); }, "delete session: refused"},
      {refuse("UPDATE", "known_devices"),
       [](AppStore& s) { return outcome(s.upsert_device("known-mac", "i2", "v", 2, 0)); },
       "device update: refused"},
      {refuse("INSERT", "known_devices"),
       [](AppStore& s) { return outcome(s.upsert_device("new-mac", "i", "v", 2, 0)); },
       "device insert: refused"},
      {refuse("INSERT", "egress_log"),
       [](AppStore& s) { return outcome(s.log_egress(EgressRow{})); }, "egress insert: refused"},
  };
  for (const auto& c : cases) {
    // Row triggers fire only for rows that exist: one session with one message.
    exec(
        "DELETE FROM chat_sessions; DELETE FROM chat_messages;"
        "INSERT INTO chat_sessions (id, title, created_at, updated_at) VALUES ('s', '', 0, 0);"
        "INSERT INTO chat_messages (id, role, content, ts, session_id) "
        "VALUES ('m', 'user', 'x', 0, 's')");
    exec(c.trigger);
    EXPECT_EQ(c.run(*store_), c.error) << c.trigger;
    exec("DROP TRIGGER refuse");
    EXPECT_EQ(c.run(*store_), "ok") << c.trigger;
  }
}

TEST_F(StoreErrorsTest, QueriesReportPrepareQueryAndRowFailures) {
  // Used once, so that the store keeps the statement prepared: a table dropped afterwards
  // still fails the query as a statement that cannot be prepared.
  ASSERT_TRUE(store_->recent_egress(0));
  exec("DROP TABLE egress_log");
  const auto missing_table = store_->recent_egress(0);
  ASSERT_FALSE(missing_table);
  EXPECT_EQ(missing_table.error(), "prepare: no such table: egress_log");

  // A session id longer than the connection's text limit cannot be bound.
  AppStoreTestAccess::with_connection(
      *store_, [](sqlite3* db) { sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 64); });
  const auto too_long = store_->chat_recent(std::string(100, 's'), 80);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "query: string or blob too big");
  AppStoreTestAccess::with_connection(
      *store_, [](sqlite3* db) { sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1'000'000'000); });

  ASSERT_TRUE(store_->upsert_device("m", "i", "v", 1, 0));
  exec("UPDATE known_devices SET first_seen = -1");
  const auto negative_time = store_->list_devices();
  ASSERT_FALSE(negative_time);
  EXPECT_EQ(negative_time.error(),
            "row: column 4 (first_seen): expected a non-negative integer, found integer");
  ASSERT_TRUE(store_->chat_append("s", "user", "hi", 1));
  exec("UPDATE chat_messages SET content = X'C328'");  // a blob is not text
  EXPECT_EQ(store_->chat_recent("s", 80).error(),
            "row: column 1 (content): expected text, found blob");
}

TEST_F(StoreErrorsTest, TimesBeyondTheSignedRangeAreRefusedNotWrapped) {
  Verdict far_future = Verdict::safe_local("far", std::uint64_t{1} << 63);
  const auto inserted = store_->insert_alert(far_future, "none");
  ASSERT_FALSE(inserted);
  EXPECT_EQ(inserted.error(),
            "insert alert: parameter 2: 9223372036854775808 is out of range for a 64-bit integer");
  EXPECT_EQ(store_->count(), 0u);
}

}  // namespace
}  // namespace sentrel::store
