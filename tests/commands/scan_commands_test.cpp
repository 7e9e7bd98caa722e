#include "commands/scan_commands.h"

#include <gtest/gtest.h>

#include "command_call.h"
#include "command_fixture.h"
#include "command_test_support.h"
#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"

namespace sentrel {
namespace {

using nlohmann::json;
using testing::invoke;
using testing::Reply;

constexpr const char* kCatalogPath = "/api/sentrel/exposure-catalog";

// Two exposed packages (one critical, one high) and a clean one.
constexpr const char* kScannerOutput =
    R"({"record_type":"scan_started","scanner":"quillfen"})"
    "\n"
    R"({"record_type":"package","ecosystem":"npm","normalized_name":"event-stream","version":"3.3.6","source_file":"/p/package-lock.json"})"
    "\n"
    R"({"record_type":"package","ecosystem":"pypi","normalized_name":"requests","version":"2.31.0","source_file":"/p/req.txt"})"
    "\n"
    R"({"record_type":"package","ecosystem":"PyPI","package_name":"ctx","version":"0.2.6","source_file":"/p/setup.cfg"})"
    "\n";

constexpr const char* kCatalog =
    R"({"schema_version":"0.1.0","entries":[)"
    R"({"id":"NV-1","name":"event-stream backdoor","ecosystem":"npm","package":"event-stream","versions":["3.3.6"],"severity":"critical"},)"
    R"({"id":"NV-2","name":"","ecosystem":"pypi","package":"ctx","versions":["0.2.6"],"severity":"high"}]})";

class SupplyChainTest : public testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    service_.on("GET", kCatalogPath, Reply::json(200, kCatalog));
  }

  // A fake scanner with the given shell body, registered as the side program.
  void scanner(const std::string& body) {
    tools_.add("quillfen", body);
    app_.set_side_program("quillfen", tools_.path_of("quillfen").string());
  }

  void scanner_printing(const std::string& output, int status = 0) {
    scanner(testing::print_exactly(output) + "; exit " + std::to_string(status));
  }

  std::vector<std::string> thought_texts() {
    std::vector<std::string> texts;
    for (const auto& e : app_.events_named("sentrel:thought")) texts.push_back(e.json()["text"]);
    return texts;
  }

  testing::FakeTools tools_;
  testing::FakeService service_;
};

TEST_F(SupplyChainTest, AScanStoresAlertsAndAnnouncesTheResult) {
  scanner_printing(kScannerOutput);
  const auto outcome = invoke(app_, "sentrel_supplychain_scan");
  ASSERT_TRUE(outcome.reply) << outcome.reply.error();
  const json result = outcome.result();
  EXPECT_EQ(result["grade"], "F");  // 100 - 40 - 25 = 35
  EXPECT_EQ(result["score"], 35);
  ASSERT_EQ(result["findings"].size(), 2u);
  EXPECT_EQ(tools_.calls("quillfen"),
            (std::vector<std::vector<std::string>>{{"scan", "--profile", "baseline"}}));

  EXPECT_EQ(app_.event_names(),
            (std::vector<std::string>{"sentrel:thought", "sentrel:alert", "sentrel:alert",
                                      "sentrel:supplychain", "sentrel:thought"}));
  const auto alerts = app_.events_named("sentrel:alert");
  const json first = alerts[0].json();
  EXPECT_EQ(first["summary"], "Exposed package: event-stream 3.3.6 (event-stream backdoor)");
  EXPECT_EQ(first["recommended_action"], "Remove or upgrade event-stream 3.3.6 immediately.");
  EXPECT_EQ(first["evidence"], json::parse(R"(["/p/package-lock.json","event-stream backdoor"])"));
  EXPECT_EQ(first["verdict"], "danger");
  EXPECT_EQ(first["confidence"], 0.95);
  EXPECT_EQ(first["category"], "supply_chain");
  EXPECT_EQ(first["source"], "manual");
  EXPECT_EQ(first["engine"], "local");
  EXPECT_EQ(first["model"], "");
  EXPECT_EQ(first["intervene"], false);
  EXPECT_EQ(first["acted"], "none");
  EXPECT_EQ(alerts[1].json()["summary"], "Exposed package: ctx 0.2.6 (NV-2)");
  EXPECT_NE(first["id"], alerts[1].json()["id"]);

  const auto payload = app_.events_named("sentrel:supplychain")[0].payload;
  EXPECT_EQ(payload.substr(0, 80),
            R"({"findings":[{"advisory":"event-stream backdoor","ecosystem":"npm","name":"event)");
  EXPECT_EQ(payload.substr(payload.size() - 26), R"(}],"grade":"F","score":35})");
  EXPECT_EQ(thought_texts(),
            (std::vector<std::string>{"Inventorying installed packages and extensions…",
                                      "Supply-chain grade F — 2 exposed component(s)."}));
  EXPECT_EQ(app_.events_named("sentrel:thought")[1].json()["icon"], "bad");

  // Signed out, the catalog is still asked for, without a token.
  ASSERT_EQ(service_.request_count(), 1u);
  EXPECT_EQ(service_.requests()[0].header("Authorization"), std::nullopt);

  EXPECT_EQ(store_->recent_alerts(10).value().size(), 2u);
  EXPECT_EQ(store_->list_supply_chain_findings().value().size(), 2u);
  // The stored findings are served graded, in the store's order.
  const json stored = invoke(app_, "sentrel_get_supplychain").result();
  EXPECT_EQ(stored["grade"], "F");
  EXPECT_EQ(stored["score"], 35);
  EXPECT_EQ(stored["findings"][0]["severity"], "high");
}

TEST_F(SupplyChainTest, ACleanScanGradesAAndLeavesNothingStored) {
  scanner_printing(
      R"({"record_type":"package","ecosystem":"npm","normalized_name":"left-pad","version":"1.0.0","source_file":"/x"})");
  sign_in("tok-catalog");
  const auto outcome = invoke(app_, "sentrel_supplychain_scan");
  EXPECT_EQ(outcome.reply.value(), R"({"grade":"A","score":100,"findings":[]})");
  EXPECT_EQ(app_.events_named("sentrel:supplychain")[0].payload,
            R"({"findings":[],"grade":"A","score":100})");
  EXPECT_EQ(thought_texts().back(), "Supply-chain grade A — 0 exposed component(s).");
  EXPECT_EQ(app_.events_named("sentrel:thought").back().json()["icon"], "ok");
  EXPECT_EQ(invoke(app_, "sentrel_get_supplychain").reply.value(), "null");
  EXPECT_EQ(service_.requests().at(0).header("Authorization"), "Bearer tok-catalog");
}

TEST_F(SupplyChainTest, FailuresKeepTheStoredFindingsAndAddNoClosingThought) {
  ASSERT_TRUE(store_->replace_supply_chain_findings(
      {{"npm", "old", "1.0", "/old", "medium", "Old advisory"}}, 1));
  const std::string unavailable = "supply-chain scanner unavailable (quillfen sidecar not bundled)";
  struct Case {
    const char* label;
    std::function<void()> arrange;
    std::string error;
  };
  const Case cases[] = {
      {"no side program", [&] { app_.set_side_program("quillfen", std::nullopt); }, unavailable},
      {"exit 2", [&] { scanner_printing(kScannerOutput, 2); }, "quillfen exited with status 2"},
      {"killed", [&] { scanner("kill -9 $$"); }, "quillfen exited with status -1"},
      {"cannot start",
       [&] { app_.set_side_program("quillfen", (tools_.dir() / "missing").string()); },
       "quillfen spawn failed: "},
      {"catalog refused",
       [&] {
         scanner_printing(kScannerOutput);
         service_.once("GET", kCatalogPath, Reply::text(503, "down"));
       },
       "exposure catalog unavailable: catalog fetch failed: 503"},
      {"catalog version",
       [&] {
         scanner_printing(kScannerOutput);
         service_.once("GET", kCatalogPath,
                       Reply::json(200, R"({"schema_version":"0.2.0","entries":[]})"));
       },
       "unsupported catalog schema_version: 0.2.0"},
      {"catalog not an object",
       [&] {
         scanner_printing(kScannerOutput);
         service_.once("GET", kCatalogPath, Reply::json(200, "[]"));
       },
       "catalog must be a JSON object, not a bare array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    app_.clear_recording();
    c.arrange();
    const auto outcome = invoke(app_, "sentrel_supplychain_scan");
    ASSERT_FALSE(outcome.reply);
    EXPECT_EQ(outcome.reply.error().rfind(c.error, 0), 0u) << outcome.reply.error();
    EXPECT_EQ(app_.event_names(), std::vector<std::string>{"sentrel:thought"});
    EXPECT_EQ(store_->list_supply_chain_findings().value().size(), 1u);
    EXPECT_TRUE(store_->recent_alerts(5).value().empty());
  }
  EXPECT_EQ(
      invoke(app_, "sentrel_get_supplychain").reply.value(),
      R"({"grade":"B","score":88,"findings":[{"ecosystem":"npm","name":"old","version":"1.0",)"
      R"("source_path":"/old","severity":"medium","advisory":"Old advisory"}]})");
}

TEST_F(SupplyChainTest, TheAlertOfAFinding) {
  const auto verdict =
      commands::supplychain_alert({"npm", "a", "1.2", "/src/lock.json", "low", "Advisory A"}, 42);
  EXPECT_EQ(verdict.ts, 42u);
  EXPECT_EQ(verdict.id.size(), 36u);
  EXPECT_EQ(verdict.summary, "Exposed package: a 1.2 (Advisory A)");
  EXPECT_EQ(verdict.evidence, (std::vector<std::string>{"/src/lock.json", "Advisory A"}));
}

class NetworkCommandsTest : public testing::CommandTest {};

TEST_F(NetworkCommandsTest, BothNamesRunAFullScanAndAnnounceANewDeviceOnce) {
  testing::FakeTools tools;
  tools.add("arp", testing::print_exactly(
                       "? (192.168.1.7) at 0:1a:11:aa:bb:cc on en0 ifscope [ethernet]\n"));
  tools.add("scutil", "exit 0");
  tools.add("system_profiler", "exit 0");
  tools.add("lsof", "exit 0");
  const auto first = invoke(app_, "sentrel_get_network");
  ASSERT_TRUE(first.reply) << first.reply.error();
  EXPECT_EQ(first.result()["devices"][0]["mac"], "00:1A:11:AA:BB:CC");
  EXPECT_EQ(app_.events_named("sentrel:network-event").size(), 1u);
  const auto second = invoke(app_, "sentrel_network_scan");
  ASSERT_TRUE(second.reply) << second.reply.error();
  EXPECT_EQ(second.result()["devices"].size(), 1u);
  EXPECT_EQ(app_.events_named("sentrel:network-event").size(), 1u);
  EXPECT_EQ(tools.calls("arp").size(), 2u);

  app_.set_store(nullptr);
  EXPECT_EQ(invoke(app_, "sentrel_network_scan").reply.error(), "store unavailable");
  app_.runtime_ = std::make_unique<testing::DroppingRuntime>();
  EXPECT_EQ(invoke(app_, "sentrel_network_scan").reply.error().rfind("task failed: ", 0), 0u);
}

}  // namespace
}  // namespace sentrel
