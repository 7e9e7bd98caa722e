#include <gtest/gtest.h>

#include "store/store_fixture.h"

namespace sentrel::store {
namespace {

using DevicesTest = StoreTest;
using FindingsTest = StoreTest;
using EgressStoreTest = StoreTest;

constexpr std::uint64_t kSixHours = 21'600'000;

TEST_F(DevicesTest, ANewAddressIsStoredOnceAndLaterOnlyMoves) {
  const auto first =
      store_->upsert_device("aa:bb:cc:00:00:01", "10.0.0.2", "Acme", 1000, kSixHours);
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first->is_new);
  EXPECT_TRUE(first->alert_due);
  EXPECT_EQ(
      rows("SELECT ip, vendor, known, first_seen, last_seen, last_alerted FROM known_devices"),
      std::vector<std::string>{"10.0.0.2|Acme|0|1000|1000|1000"});

  // Much later than the window: still no repeat alert, only ip, vendor and last_seen move.
  const auto again =
      store_->upsert_device("aa:bb:cc:00:00:01", "10.0.0.9", "Acme Corp", 1000 + 10 * kSixHours, 0);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->is_new);
  EXPECT_FALSE(again->alert_due);
  EXPECT_EQ(
      rows("SELECT ip, vendor, known, first_seen, last_seen, last_alerted FROM known_devices"),
      std::vector<std::string>{"10.0.0.9|Acme Corp|0|1000|216001000|1000"});

  // Hardware addresses are compared exactly as stored.
  const auto upper = store_->upsert_device("AA:BB:CC:00:00:01", "10.0.0.3", "", 2000, kSixHours);
  ASSERT_TRUE(upper);
  EXPECT_TRUE(upper->is_new);
  EXPECT_EQ(store_->list_devices()->size(), 2u);
}

TEST_F(DevicesTest, ListIsNewestFirstSeenFirst) {
  ASSERT_TRUE(store_->upsert_device("m1", "ip1", "v", 100, kSixHours));
  ASSERT_TRUE(store_->upsert_device("m2", "ip2", "v", 300, kSixHours));
  ASSERT_TRUE(store_->upsert_device("m3", "ip3", "v", 200, kSixHours));
  exec("UPDATE known_devices SET known = 7 WHERE mac = 'm3'");
  const auto devices = store_->list_devices();
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 3u);
  EXPECT_EQ(devices->at(0).mac, "m2");
  EXPECT_EQ(devices->at(1).mac, "m3");
  EXPECT_TRUE(devices->at(1).known);
  EXPECT_EQ(devices->at(2).mac, "m1");
  EXPECT_FALSE(devices->at(2).known);
  EXPECT_EQ(devices->at(2).first_seen, 100u);
}

SupplyChainFinding finding(const std::string& name, const std::string& severity) {
  return {"npm", name, "1.0.0", "/src/package-lock.json", severity, "GHSA-" + name};
}

std::vector<std::string> names_of(const Result<std::vector<SupplyChainFinding>>& findings) {
  std::vector<std::string> names;
  if (findings) {
    for (const auto& f : *findings) names.push_back(f.severity + ":" + f.name);
  }
  return names;
}

TEST_F(FindingsTest, ReplacementStoresOneTimeAndListsBySeverityTextThenName) {
  ASSERT_TRUE(store_->replace_supply_chain_findings(
      {finding("zeta", "critical"), finding("alpha", "high"), finding("mid", "medium"),
       finding("low-one", "low"), finding("beta", "medium"), finding("Beta", "medium")},
      777));
  EXPECT_EQ(names_of(store_->list_supply_chain_findings()),
            (std::vector<std::string>{"medium:Beta", "medium:beta", "medium:mid", "low:low-one",
                                      "high:alpha", "critical:zeta"}));
  EXPECT_EQ(store_->supply_chain_findings_count(), 6u);
  EXPECT_EQ(rows("SELECT DISTINCT ts FROM supply_chain_findings"), std::vector<std::string>{"777"});
  EXPECT_EQ(rows("SELECT COUNT(DISTINCT id) FROM supply_chain_findings"),
            std::vector<std::string>{"6"});
  const auto listed = store_->list_supply_chain_findings();
  EXPECT_EQ(listed->front().advisory, "GHSA-Beta");
  EXPECT_EQ(listed->front().source_path, "/src/package-lock.json");

  ASSERT_TRUE(store_->replace_supply_chain_findings({}, 800));
  EXPECT_TRUE(store_->list_supply_chain_findings()->empty());
  EXPECT_EQ(store_->supply_chain_findings_count(), 0u);
}

TEST_F(FindingsTest, AFailedInsertRollsBackToTheOldFindings) {
  ASSERT_TRUE(store_->replace_supply_chain_findings({finding("kept", "high")}, 1));
  // The third insert of the next replacement fails.
  exec(
      "CREATE TEMP TRIGGER third_insert_fails BEFORE INSERT ON main.supply_chain_findings "
      "WHEN (SELECT COUNT(*) FROM main.supply_chain_findings) >= 2 "
      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
  const auto failed = store_->replace_supply_chain_findings(
      {finding("a", "low"), finding("b", "low"), finding("c", "low"), finding("d", "low")}, 2);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "insert finding: injected failure");
  EXPECT_EQ(names_of(store_->list_supply_chain_findings()), std::vector<std::string>{"high:kept"});
  EXPECT_EQ(rows("SELECT ts FROM supply_chain_findings"), std::vector<std::string>{"1"});

  // The connection is out of the transaction and usable.
  exec("DROP TRIGGER third_insert_fails");
  ASSERT_TRUE(store_->replace_supply_chain_findings({finding("a", "low")}, 3));
  EXPECT_EQ(names_of(store_->list_supply_chain_findings()), std::vector<std::string>{"low:a"});
}

TEST_F(FindingsTest, TransactionStepsCarryTheirLabels) {
  exec("BEGIN");
  const auto nested = store_->replace_supply_chain_findings({}, 1);
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error(), "tx: cannot start a transaction within a transaction");
  exec("ROLLBACK");

  ASSERT_TRUE(store_->replace_supply_chain_findings({finding("kept", "high")}, 1));
  exec(
      "CREATE TEMP TRIGGER no_delete BEFORE DELETE ON main.supply_chain_findings "
      "BEGIN SELECT RAISE(ABORT, 'cannot delete'); END");
  const auto blocked = store_->replace_supply_chain_findings({}, 2);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), "clear findings: cannot delete");
  EXPECT_EQ(store_->supply_chain_findings_count(), 1u);
}

TEST_F(EgressStoreTest, RecentRowsAreNewestFirstWithTheLimitRules) {
  ASSERT_TRUE(store_->log_egress(
      {50, "https://api.norva.example/api/sentrel/analyze", 1234, "vision-1", false, ""}));
  ASSERT_TRUE(store_->log_egress({50, "screen-capture", 0, "", true, "password manager"}));
  ASSERT_TRUE(store_->log_egress({10, "openrouter", 99, "m", false, ""}));
  const auto rows_read = store_->recent_egress(200);
  ASSERT_TRUE(rows_read);
  ASSERT_EQ(rows_read->size(), 3u);
  EXPECT_EQ(to_json(rows_read->at(0)),
            "{\"ts\":50,\"endpoint\":\"screen-capture\",\"bytes\":0,\"model\":\"\","
            "\"suppressed\":true,\"reason\":\"password manager\"}");
  EXPECT_EQ(rows_read->at(1).bytes, 1234u);
  EXPECT_FALSE(rows_read->at(1).suppressed);
  EXPECT_EQ(rows_read->at(2).endpoint, "openrouter");

  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
      "INSERT INTO egress_log (ts, endpoint, bytes, model, suppressed, reason) "
      "SELECT 1000 + i, 'e' || i, i, 'm', 0, '' FROM n");
  const auto limit_200 = store_->recent_egress(200);
  ASSERT_TRUE(limit_200);
  ASSERT_EQ(limit_200->size(), 200u);
  EXPECT_EQ(limit_200->front().endpoint, "e1100");
  EXPECT_EQ(limit_200->back().endpoint, "e901");
  EXPECT_EQ(store_->recent_egress(0)->size(), 200u);
  EXPECT_EQ(store_->recent_egress(5000)->size(), 1000u);
  EXPECT_EQ(store_->recent_egress(3)->size(), 3u);
}

}  // namespace
}  // namespace sentrel::store
