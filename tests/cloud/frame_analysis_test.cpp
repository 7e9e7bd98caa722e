#include "cloud/frame_analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/fake_service.h"
#include "fakes/recording_app_handle.h"
#include "util/build_config.h"

namespace sentrel::analyze {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using testing::FakeService;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RecordingAppHandle;
using testing::Reply;
using ::testing::StartsWith;

const std::string kBase = build::kDefaultBaseUrl;
const std::string kUrl = kBase + "/api/sentrel/analyze";
constexpr const char* kPath = "/api/sentrel/analyze";
constexpr const char* kToken = "frame-token-91c2";
constexpr const char* kFrame = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==";
constexpr const char* kModel = "qwen/qwen3-vl-8b-instruct";

AnalyzeOutcome analyze(RecordingAppHandle& app, const std::string& base = kBase) {
  return analyze_via_proxy_typed(app, base, kToken, kFrame, "enterprise", "Safari");
}

TEST(ProxyAnalysis, SendsTheFrameAndRecordsTheEgressRow) {
  FakeService service;
  service.on("POST", kPath,
             Reply::json(200,
                         "Verdict:\n```json\n{\"verdict\":\"danger\",\"confidence\":0.93,"
                         "\"category\":\"tech_support_scam\",\"summary\":\"Fake alert.\"}\n```"));
  RecordingAppHandle app;
  const auto outcome = analyze(app, kBase + "///");
  ASSERT_TRUE(std::holds_alternative<store::Verdict>(outcome));
  const auto& verdict = std::get<store::Verdict>(outcome);
  EXPECT_EQ(verdict.verdict, "danger");
  EXPECT_EQ(verdict.category, "tech_support_scam");
  EXPECT_TRUE(verdict.intervene);
  EXPECT_EQ(verdict.model, kModel);
  EXPECT_EQ(verdict.engine, "cloud");

  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, kPath);
  EXPECT_THAT(received[0].caller_header_names(), ElementsAre("Content-Type", "Authorization"));
  EXPECT_EQ(received[0].header("Authorization"), std::string("Bearer ") + kToken);
  const std::string body =
      std::string(R"({"context":{"active_app":"Safari"},"persona":"enterprise","screenshot":")") +
      kFrame + "\"}";
  EXPECT_EQ(received[0].body, body);

  const auto egress = app.events_named("sentrel:egress");
  ASSERT_EQ(egress.size(), 1u);
  EXPECT_EQ(egress[0].json()["endpoint"], kUrl);
  EXPECT_EQ(egress[0].json()["bytes"], body.size());
  EXPECT_EQ(egress[0].json()["model"], kModel);
  EXPECT_EQ(egress[0].json()["suppressed"], false);
  EXPECT_EQ(egress[0].json()["reason"], "");
}

TEST(ProxyAnalysis, ClassifiesEveryAnswerAndAlwaysRecordsEgress) {
  std::string long_body;
  for (int i = 0; i < 300; ++i) long_body += "\xc3\xbc";  // ü
  std::string first_200;
  for (int i = 0; i < 200; ++i) first_200 += "\xc3\xbc";
  const struct {
    Reply reply;
    AnalyzeOutcome expected;
  } cases[] = {
      {Reply::json(401, R"({"resetAt":1})"), Unauthorized{}},
      {Reply::json(429, R"({"resetAt":1700000000})"), RateLimited{1'700'000'000'000}},
      {Reply::json(429, ""), RateLimited{std::nullopt}},
      {Reply::text(500, long_body), Failed{"proxy error 500: " + first_200}},
      {Reply::text(403, "forbidden"), Failed{"proxy error 403: forbidden"}},
      {Reply::text(200, "nope"), Failed{"could not parse verdict JSON: nope"}},
  };
  for (const auto& c : cases) {
    FakeService service;
    service.on("POST", kPath, c.reply);
    RecordingAppHandle app;
    const auto outcome = analyze(app);
    ASSERT_EQ(outcome.index(), c.expected.index()) << c.reply.status;
    if (const auto* limited = std::get_if<RateLimited>(&outcome)) {
      EXPECT_EQ(limited->reset_ms, std::get<RateLimited>(c.expected).reset_ms);
    }
    if (const auto* failed = std::get_if<Failed>(&outcome)) {
      EXPECT_EQ(failed->error, std::get<Failed>(c.expected).error);
    }
    EXPECT_EQ(app.events_named("sentrel:egress").size(), 1u) << c.reply.status;
  }

  FakeService service;
  service.on("POST", kPath, Reply::json(200, "[1,2]"));
  RecordingAppHandle app;
  const auto defaults = analyze(app);
  ASSERT_TRUE(std::holds_alternative<store::Verdict>(defaults));
  EXPECT_EQ(std::get<store::Verdict>(defaults).verdict, "suspicious");
}

TEST(ProxyAnalysis, RefusedBaseSendsAndRecordsNothing) {
  FakeService service;
  RecordingAppHandle app;
  const auto outcome = analyze(app, "https://norva.example.evil.test/");
  ASSERT_TRUE(std::holds_alternative<Failed>(outcome));
  EXPECT_EQ(std::get<Failed>(outcome).error,
            "proxy_url not allowed: https://norva.example.evil.test/ (must be norva.example)");
  EXPECT_EQ(service.request_count(), 0u);
  EXPECT_TRUE(app.events().empty());
}

TEST(ProxyAnalysis, TransportFailureStillRecordsTheRowAndNeverShowsTheToken) {
  testing::ScopedEnv unreachable(
      "SENTREL_TEST_RESOLVE",
      "api.norva.example:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
  RecordingAppHandle app;
  const auto outcome = analyze(app);
  ASSERT_TRUE(std::holds_alternative<Failed>(outcome));
  EXPECT_THAT(std::get<Failed>(outcome).error, StartsWith("proxy request failed: "));
  EXPECT_THAT(std::get<Failed>(outcome).error, Not(HasSubstr(kToken)));
  const auto egress = app.events_named("sentrel:egress");
  ASSERT_EQ(egress.size(), 1u);
  EXPECT_EQ(egress[0].json()["endpoint"], kUrl);
  EXPECT_THAT(egress[0].payload, Not(HasSubstr(kToken)));
}

TEST(ProxyAnalysis, TheFrameFollowsRedirectsOnlyWithinTheServiceDomain) {
  const struct {
    std::string location;
    std::string expected_error;  // empty: followed to a verdict
  } cases[] = {
      {"https://eu.norva.example/api/sentrel/analyze", ""},
      {std::string("https://") + testing::kOtherTestHost + "/api/sentrel/analyze",
       std::string("proxy request failed: redirect to ") + testing::kOtherTestHost + " refused"},
      {"http://eu.norva.example/api/sentrel/analyze",
       "proxy request failed: redirect to a plain http address refused"},
  };
  for (const auto& c : cases) {
    FakeService service;
    service.reach("eu.norva.example");
    service.once("POST", kPath, Reply::redirect(307, c.location));
    service.on("POST", kPath, Reply::json(200, R"({"verdict":"safe"})"));
    RecordingAppHandle app;
    const auto outcome = analyze(app);
    const auto received = service.requests();
    if (c.expected_error.empty()) {
      ASSERT_TRUE(std::holds_alternative<store::Verdict>(outcome)) << c.location;
      ASSERT_EQ(received.size(), 2u);
      EXPECT_EQ(received[1].host(), "eu.norva.example");
      EXPECT_EQ(received[1].body, received[0].body);
    } else {
      ASSERT_TRUE(std::holds_alternative<Failed>(outcome)) << c.location;
      EXPECT_EQ(std::get<Failed>(outcome).error, c.expected_error);
      // The screenshot went nowhere but to the service.
      ASSERT_EQ(received.size(), 1u) << c.location;
      EXPECT_EQ(received[0].host(), "api.norva.example");
    }
    EXPECT_EQ(app.events_named("sentrel:egress").size(), 1u);
  }
}

TEST(ProxyAnalysis, AServiceThatNeverAnswersFailsTheRequest) {
  testing::ScopedEnv stall("SENTREL_TEST_STALL_SECONDS", "2");
  FakeService service;
  Reply silent = Reply::json(200, R"({"verdict":"safe"})");
  silent.delay = std::chrono::seconds(30);
  service.on("POST", kPath, silent);
  RecordingAppHandle app;
  const auto outcome = analyze(app);
  ASSERT_TRUE(std::holds_alternative<Failed>(outcome));
  EXPECT_THAT(std::get<Failed>(outcome).error, StartsWith("proxy request failed: "));
  EXPECT_EQ(app.events_named("sentrel:egress").size(), 1u);
}

}  // namespace
}  // namespace sentrel::analyze
