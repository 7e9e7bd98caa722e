#include "commands/alert_commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "command_fixture.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_service.h"
#include "fakes/store_test_access.h"
#include "fakes/temp_home.h"

namespace sentrel {
namespace {

using nlohmann::json;

class AlertCommandsTest : public testing::CommandTest {
 protected:
  // Alerts at ts 1000, 2000, ... with verdicts and categories cycling.
  std::vector<store::AlertRecord> insert_series(int count) {
    std::vector<store::AlertRecord> stored;
    for (int i = 0; i < count; ++i) {
      const char* word = i % 2 == 0 ? "danger" : "suspicious";
      const char* category = i % 3 == 0 ? "phishing" : "scam";
      stored.push_back(insert(verdict("a" + std::to_string(i),
                                      1000 * static_cast<std::uint64_t>(i + 1), word, category)));
    }
    return stored;
  }

  std::filesystem::path downloads() const { return home_.path() / "Downloads"; }
};

TEST_F(AlertCommandsTest, AlertRowCountClampsTheLimit) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 50}, {1, 1}, {499, 499}, {500, 500}, {100'000, 500}, {4'294'967'295u, 500}};
  for (const auto& [limit, rows] : cases) EXPECT_EQ(commands::alert_row_count(limit), rows);

  insert_series(60);
  const auto newest = commands::get_alerts(app_, 0);
  ASSERT_TRUE(newest) << newest.error();
  ASSERT_EQ(newest->size(), 50u);
  EXPECT_EQ(newest->front().verdict.id, "a59");
  EXPECT_EQ(newest->back().verdict.id, "a10");
}

TEST_F(AlertCommandsTest, ExportWritesTheFilteredAlertsAsPrettyJson) {
  const auto all = insert_series(6);  // newest is a5
  std::filesystem::create_directories(downloads());
  const auto newest_first = [&](std::vector<int> indexes) {
    std::vector<store::AlertRecord> out;
    for (int i : indexes) out.push_back(all[static_cast<std::size_t>(i)]);
    return store::to_pretty_json(out);
  };
  struct Case {
    const char* label;
    std::optional<json> filter;
    std::string content;
  };
  const Case cases[] = {
      {"absent", std::nullopt, newest_first({5, 4, 3, 2, 1, 0})},
      {"empty object", json::object(), newest_first({5, 4, 3, 2, 1, 0})},
      {"verdict all", json::parse(R"({"verdict":"all","category":""})"),
       newest_first({5, 4, 3, 2, 1, 0})},
      {"danger only", json::parse(R"({"verdict":"danger"})"), newest_first({4, 2, 0})},
      {"case matters", json::parse(R"({"verdict":"Danger"})"), "[]"},
      {"category", json::parse(R"({"category":"phishing"})"), newest_first({3, 0})},
      {"since is inclusive", json::parse(R"({"since_ts":4000})"), newest_first({5, 4, 3})},
      {"negative since ignored", json::parse(R"({"since_ts":-1})"),
       newest_first({5, 4, 3, 2, 1, 0})},
      {"string since ignored", json::parse(R"({"since_ts":"4000"})"),
       newest_first({5, 4, 3, 2, 1, 0})},
      {"array selects all", json::parse(R"(["danger"])"), newest_first({5, 4, 3, 2, 1, 0})},
      {"since beyond every time", json::parse(R"({"since_ts":18446744073709551615})"), "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto path = commands::export_alerts(app_, c.filter);
    ASSERT_TRUE(path) << path.error();
    const std::string name = std::filesystem::path(*path).filename().string();
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), downloads());
    EXPECT_EQ(name.rfind("norva-agent-alerts-", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 5), ".json");
    EXPECT_EQ(testing::read_file(*path), c.content);
  }
}

TEST_F(AlertCommandsTest, ExportOfAnEmptyStoreIsAnEmptyListAndErrorsAreReported) {
  app_.clock_ = std::make_unique<testing::FakeClock>(1'700'000'000'999);
  std::filesystem::create_directories(downloads());
  const auto path = commands::export_alerts(app_, std::nullopt);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, (downloads() / "norva-agent-alerts-1700000000.json").string());
  EXPECT_EQ(testing::read_file(*path), "[]");
  std::filesystem::remove_all(downloads());
  EXPECT_EQ(commands::export_alerts(app_, std::nullopt).error(),
            "write export: No such file or directory");

  app_.set_store(nullptr);
  EXPECT_EQ(commands::export_alerts(app_, std::nullopt).error(), "store unavailable");
  EXPECT_EQ(commands::get_alerts(app_, 5).error(), "store unavailable");
  EXPECT_EQ(commands::get_egress_log(app_).error(), "store unavailable");
}

TEST_F(AlertCommandsTest, ExportWritesAtMostTheNewest1000) {
  store::AppStoreTestAccess::with_connection(*store_, [](sqlite3* db) {
    const char* sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1005) "
        "INSERT INTO alerts SELECT 'bulk-' || i, i, 'danger', 0.9, 'c', 's', 'r', '[]', 0, "
        "'auto', 'cloud', 'm', 'none', 'p', 'h', NULL FROM n";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  });
  std::filesystem::create_directories(downloads());
  const auto path = commands::export_alerts(app_, std::nullopt);
  ASSERT_TRUE(path) << path.error();
  const json exported = json::parse(testing::read_file(*path));
  ASSERT_EQ(exported.size(), 1000u);
  EXPECT_EQ(exported.front()["id"], "bulk-1005");
  EXPECT_EQ(exported.back()["id"], "bulk-6");
}

TEST_F(AlertCommandsTest, EgressLogAnswersTheNewest200) {
  for (std::uint64_t i = 1; i <= 250; ++i) {
    ASSERT_TRUE(store_->log_egress({i, "https://api.norva.example/x", i, "chat", false, ""}));
  }
  const auto rows = commands::get_egress_log(app_);
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 200u);
  EXPECT_EQ(rows->front().ts, 250u);
  EXPECT_EQ(rows->back().ts, 51u);
}

TEST_F(AlertCommandsTest, FalsePositiveReportGoesOutOnlyWhenSignedIn) {
  testing::FakeService service;
  service.on("POST", "/api/extension/false-positive", testing::Reply::json(200, "{}"));
  // Jobs run at once, so a report that went out would be recorded before the next step.
  app_.runtime_ = std::make_unique<testing::InlineRuntime>();

  commands::report_false_positive(app_, "alert-1");  // signed out: nothing is sent
  sign_in("tok-9");
  EXPECT_EQ(service.request_count(), 0u);
  commands::report_false_positive(app_, "no-such-alert");
  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].target, "/api/extension/false-positive");
  EXPECT_EQ(received[0].body, R"({"id":"no-such-alert"})");
  EXPECT_EQ(received[0].header("Authorization"), "Bearer tok-9");
}

}  // namespace
}  // namespace sentrel
