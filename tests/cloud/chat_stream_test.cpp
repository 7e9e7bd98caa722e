#include "cloud/chat_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "fakes/fake_service.h"
#include "fakes/recording_app_handle.h"
#include "util/build_config.h"
#include "util/clock.h"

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
const std::string kUrl = kBase + "/api/extension/chat?stream=1";
constexpr const char* kToken = "chat-token-7f3a";
constexpr const char* kPath = "/api/extension/chat";
const json kMessages = json::array({{{"role", "user"}, {"content", "Is this email real?"}}});

std::string chunk(const std::string& content) {
  return "data: " + json{{"choices", {{{"delta", {{"content", content}}}}}}}.dump() + "\n\n";
}

// Every emitted payload of one event, parsed.
std::vector<json> payloads(const RecordingAppHandle& app, std::string_view name) {
  std::vector<json> out;
  for (const auto& event : app.events_named(name)) out.push_back(event.json());
  return out;
}

json delta(const std::string& text) {
  return {{"delta", text}, {"stream_id", "s1"}};
}
json done(const std::string& model) {
  return {{"model", model}, {"stream_id", "s1"}};
}

TEST(ChatStream, SendsTheConversationWithToolsAndStreamsTheAnswer) {
  FakeService service;
  service.on("POST", kPath,
             Reply::stream({": hello\n\n", "event: message\n" + chunk("It "), chunk("looks "),
                            chunk("") + chunk("fake."), "data: [DONE]\n\n", chunk("ignored")})
                 .with_header("X-Model", "claude-sonnet-x"));
  RecordingAppHandle app;
  const auto answer = chat_stream(app, kBase + "/", kToken, "s1", kMessages, std::nullopt);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "It looks fake.");

  EXPECT_THAT(app.event_names(),
              ElementsAre("sentrel:egress", "sentrel:chat-delta", "sentrel:chat-delta",
                          "sentrel:chat-delta", "sentrel:chat-done"));
  EXPECT_THAT(payloads(app, "sentrel:chat-delta"),
              ElementsAre(delta("It "), delta("looks "), delta("fake.")));
  EXPECT_THAT(payloads(app, "sentrel:chat-done"), ElementsAre(done("claude-sonnet-x")));
  EXPECT_EQ(app.events_named("sentrel:chat-delta")[0].payload,
            R"({"delta":"It ","stream_id":"s1"})");
  EXPECT_EQ(app.events_named("sentrel:chat-done")[0].payload,
            R"({"model":"claude-sonnet-x","stream_id":"s1"})");

  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/api/extension/chat?stream=1");
  EXPECT_THAT(received[0].caller_header_names(),
              ElementsAre("Authorization", "Content-Type", "Accept"));
  EXPECT_EQ(received[0].header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(received[0].header("Accept"), "text/event-stream");
  const std::string expected_body =
      R"({"context":null,"messages":[{"content":"Is this email real?","role":"user"}],"stream":true,"tools":[)"
      R"({"description":"Run the local macOS security hardening checkup (FileVault, firewall, SIP, Gatekeeper, etc.).","name":"run_checkup"},)"
      R"({"description":"Scan the local network for new devices, DNS resolver sanity, Wi-Fi security, and listening ports.","name":"run_network_scan"},)"
      R"({"description":"Inventory installed packages/extensions and match against the known-bad exposure catalog.","name":"run_supply_chain_scan"},)"
      R"({"description":"Look up whether an email/domain appears in known breaches (server-side).","name":"breach_lookup"},)"
      R"({"description":"Capture and analyze the current screen for an attack in progress.","name":"analyze_screen"}]})";
  EXPECT_EQ(received[0].body, expected_body);

  const auto egress = app.events_named("sentrel:egress");
  ASSERT_EQ(egress.size(), 1u);
  EXPECT_EQ(egress[0].json()["endpoint"], kUrl);
  EXPECT_EQ(egress[0].json()["bytes"], expected_body.size());
  EXPECT_EQ(egress[0].json()["model"], "chat");
  EXPECT_EQ(egress[0].json()["suppressed"], false);
}

TEST(ChatStream, ContextIsSentWithSortedKeys) {
  FakeService service;
  service.on("POST", kPath, Reply::stream({"data: [DONE]\n"}));
  RecordingAppHandle app;
  const json context = {{"screen", {{"verdict", "safe"}, {"confidence", 0.95}}}, {"app", "Mail"}};
  ASSERT_TRUE(chat_stream(app, kBase, kToken, "s1", kMessages, context));
  const std::string body = service.requests().at(0).body;
  EXPECT_THAT(
      body,
      StartsWith(
          R"({"context":{"app":"Mail","screen":{"confidence":0.95,"verdict":"safe"}},"messages":)"));
}

TEST(ChatStream, EndOfStreamShapesAndTheDefaultModel) {
  const struct {
    std::vector<std::string> chunks;
    std::string text;
  } cases[] = {
      {{"data: {\"delta\":\"a\"}\n", "[DONE]\n", "data: {\"delta\":\"b\"}\n"}, "a"},
      {{"data: {\"delta\":\"a\"}\r\n", "data:[DONE]\r\n", "data: {\"delta\":\"b\"}\n"}, "a"},
      {{"data: {\"delta\":\"a\"}\n", "data: {broken\n", "data: {\"delta\":{\"text\":\"b\"}}"},
       "ab"},
      {{"data: {\"delta\":\"top\",\"choices\":[{\"delta\":{\"content\":\"no\"}}]}\n"}, "top"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    FakeService service;
    service.on("POST", kPath, Reply::stream(c.chunks));
    RecordingAppHandle app;
    EXPECT_EQ(chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt), c.text);
    EXPECT_THAT(payloads(app, "sentrel:chat-done"), ElementsAre(done("sonnet")));
  }
}

TEST(ChatStream, EachDeltaIsEmittedAsItArrives) {
  FakeService service;
  Reply reply = Reply::stream({chunk("first"), chunk("second"), "data: [DONE]\n"});
  reply.hold_after = 1;
  service.on("POST", kPath, reply);
  RecordingAppHandle app;
  auto answer = std::async(std::launch::async, [&] {
    return chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt);
  });
  // The service holds everything after the first piece until released.
  ASSERT_TRUE(app.wait_for_events("sentrel:chat-delta", 1, std::chrono::seconds(5)));
  EXPECT_TRUE(app.events_named("sentrel:chat-done").empty());
  service.release();
  EXPECT_EQ(answer.get(), "firstsecond");
  EXPECT_THAT(payloads(app, "sentrel:chat-delta"), ElementsAre(delta("first"), delta("second")));
}

TEST(ChatStream, ABrokenConnectionEndsTheAnswerAsSuccess) {
  FakeService service;
  Reply reply = Reply::stream({chunk("one "), chunk("two "), chunk("three"), "data: {\"del"});
  reply.cut = true;
  service.on("POST", kPath, reply);
  RecordingAppHandle app;
  EXPECT_EQ(chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt), "one two three");
  EXPECT_EQ(app.events_named("sentrel:chat-delta").size(), 3u);
  EXPECT_THAT(payloads(app, "sentrel:chat-done"), ElementsAre(done("sonnet")));
}

TEST(ChatStream, TheQuestionNeverFollowsARedirectToPlainHttp) {
  FakeService service;
  service.on("POST", kPath, Reply::redirect(308, "http://api.norva.example" + std::string(kPath)));
  RecordingAppHandle app;
  EXPECT_EQ(chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt),
            fail("chat request failed: redirect to a plain http address refused"));
  EXPECT_EQ(service.request_count(), 1u);
  EXPECT_TRUE(app.events_named("sentrel:chat-done").empty());
}

TEST(ChatStream, ASilentServiceEndsTheRequestOrTheAnswer) {
  testing::ScopedEnv stall("SENTREL_TEST_STALL_SECONDS", "2");
  {
    // Silent before answering: the request fails.
    FakeService service;
    Reply silent = Reply::stream({chunk("late")});
    silent.delay = std::chrono::seconds(30);
    service.on("POST", kPath, silent);
    RecordingAppHandle app;
    const auto answer = chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt);
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), StartsWith("chat request failed: "));
  }
  {
    // Silent in the middle of the answer: it ends there, like a broken connection.
    FakeService service;
    Reply stalled = Reply::stream({chunk("so far"), chunk("never")});
    stalled.hold_after = 1;
    service.on("POST", kPath, stalled);
    RecordingAppHandle app;
    EXPECT_EQ(chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt), "so far");
    EXPECT_THAT(payloads(app, "sentrel:chat-done"), ElementsAre(done("sonnet")));
  }
}

TEST(ChatStream, AnEndlessLineEndsTheAnswerLikeABrokenConnection) {
  FakeService service;
  // One event line of 3 MiB that never ends, then more that must not be read.
  service.on("POST", kPath,
             Reply::stream({chunk("before"), "data: {\"delta\":\"" + std::string(3 << 20, 'x'),
                            "\"}\n", chunk("after")}));
  RecordingAppHandle app;
  EXPECT_EQ(chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt), "before");
  EXPECT_THAT(payloads(app, "sentrel:chat-delta"), ElementsAre(delta("before")));
  EXPECT_THAT(payloads(app, "sentrel:chat-done"), ElementsAre(done("sonnet")));
}

TEST(ChatStream, RateLimitSendsTheNoticeAndReportsTheResetTime) {
  EXPECT_EQ(kRateLimitNotice.size(), 52u);
  {
    FakeService service;
    service.on("POST", kPath, Reply::json(429, R"({"retryAfter":10})"));
    RecordingAppHandle app;
    const std::uint64_t before = util::unix_ms();
    const auto answer = chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt);
    ASSERT_FALSE(answer);
    ASSERT_THAT(answer.error(), StartsWith("chat rate-limited (reset Some("));
    const std::uint64_t reset = std::stoull(answer.error().substr(30));
    EXPECT_GE(reset, before + 10'000);
    EXPECT_LE(reset, util::unix_ms() + 10'000);
    EXPECT_EQ(answer.error(), "chat rate-limited (reset Some(" + std::to_string(reset) + "))");
    EXPECT_THAT(app.event_names(), ElementsAre("sentrel:egress", "sentrel:chat-delta"));
    EXPECT_THAT(
        payloads(app, "sentrel:chat-delta"),
        ElementsAre(delta("[rate limit] scan budget used \xe2\x80\x94 try again shortly.")));
  }
  {
    FakeService service;
    service.on("POST", kPath, Reply::text(429, ""));
    RecordingAppHandle app;
    EXPECT_EQ(chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt),
              fail("chat rate-limited (reset None)"));
    EXPECT_TRUE(app.events_named("sentrel:chat-done").empty());
  }
}

TEST(ChatStream, ErrorAnswersCarryTheFirst200CharactersOfTheBody) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "\xce\xbb";  // λ
  FakeService service;
  service.on("POST", kPath, Reply::text(500, body));
  RecordingAppHandle app;
  const auto answer = chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt);
  ASSERT_FALSE(answer);
  std::string first_200;
  for (int i = 0; i < 200; ++i) first_200 += "\xce\xbb";
  EXPECT_EQ(answer.error(), "chat error 500: " + first_200);
  EXPECT_THAT(app.event_names(), ElementsAre("sentrel:egress"));
}

TEST(ChatStream, NothingIsSentRecordedOrEmittedWithoutAnAllowedBaseAndAToken) {
  FakeService service;
  service.on("POST", kPath, Reply::stream({"data: [DONE]\n"}));
  RecordingAppHandle app;
  const struct {
    std::string base;
    std::string token;
    std::string error;
  } cases[] = {
      {"https://evil.test", "", "proxy_url not allowed"},
      {"https://evil.test", kToken, "proxy_url not allowed"},
      {"http://api.norva.example", kToken, "proxy_url not allowed"},
      {kBase, "", "sign in to use chat"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chat_stream(app, c.base, c.token, "s1", kMessages, std::nullopt), fail(c.error))
        << c.base;
  }
  EXPECT_EQ(service.request_count(), 0u);
  EXPECT_TRUE(app.events().empty());
}

TEST(ChatStream, TheTokenNeverLeavesInEventsRowsLogsOrErrors) {
  RecordingAppHandle app;
  ::testing::internal::CaptureStderr();
  {
    testing::ScopedEnv unreachable(
        "SENTREL_TEST_RESOLVE",
        "api.norva.example:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
    const auto offline = chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt);
    ASSERT_FALSE(offline);
    EXPECT_THAT(offline.error(), StartsWith("chat request failed: "));
    EXPECT_THAT(offline.error(), Not(HasSubstr(kToken)));
  }
  FakeService service;
  service.on("POST", kPath, Reply::text(401, "unauthorized"));
  const auto refused = chat_stream(app, kBase, kToken, "s1", kMessages, std::nullopt);
  EXPECT_EQ(refused, fail("chat error 401: unauthorized"));
  EXPECT_EQ(app.events_named("sentrel:egress").size(), 2u);
  for (const auto& event : app.events()) EXPECT_THAT(event.payload, Not(HasSubstr(kToken)));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr(kToken)));
}

}  // namespace
}  // namespace sentrel::analyze
