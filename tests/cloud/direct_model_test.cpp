#include "cloud/direct_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/fake_service.h"
#include "fakes/temp_home.h"
#include "util/build_config.h"
#include "util/crypto.h"

namespace sentrel::analyze {
namespace {

using ::testing::ElementsAre;
using testing::FakeService;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Reply;
using testing::ScopedEnv;
using ::testing::StartsWith;
using testing::TempHome;
using testing::write_file;

constexpr const char* kPath = "/api/v1/chat/completions";
constexpr const char* kFrame = "data:image/png;base64,iVBORw0KGgo=";
constexpr const char* kNoKey =
    "No OpenRouter API key set. Add your key in Settings to turn on AI analysis.";

Reply answer_with_content(const std::string& content) {
  return Reply::json(200,
                     nlohmann::json{{"choices", {{{"message", {{"content", content}}}}}}}.dump());
}

TEST(DirectModel, InstructionIsTheFixedText) {
  EXPECT_EQ(kVerdictInstruction.size(), 1013u);
  EXPECT_EQ(util::sha256_hex(kVerdictInstruction),
            "7e8ee6cd6fbf11a46dbc2055cc4bfd9fdcf5f7c71b02e3db4cff14599f2b55e3");
}

TEST(DirectModel, SendsTheExactRequestAndReadsAFencedAnswer) {
  FakeService service;
  service.on("POST", kPath,
             answer_with_content("```json\n{\"verdict\":\"danger\",\"confidence\":0.9,"
                                 "\"category\":\"fake_mfa\",\"evidence\":[\"code prompt\"]}\n```"));
  const auto verdict = analyze_via_openrouter("sk-or-1", "vendor/model-x", kFrame);
  ASSERT_TRUE(verdict) << verdict.error();
  EXPECT_EQ(verdict->verdict, "danger");
  EXPECT_EQ(verdict->category, "fake_mfa");
  EXPECT_TRUE(verdict->intervene);
  EXPECT_EQ(verdict->model, "vendor/model-x");
  EXPECT_EQ(verdict->engine, "cloud");

  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].host(), "openrouter.ai");
  EXPECT_EQ(received[0].target, kPath);
  EXPECT_THAT(received[0].caller_header_names(),
              ElementsAre("Content-Type", "Authorization", "HTTP-Referer", "X-Title"));
  EXPECT_EQ(received[0].header("Content-Type"), "application/json");
  EXPECT_EQ(received[0].header("Authorization"), "Bearer sk-or-1");
  EXPECT_EQ(received[0].header("HTTP-Referer"), build::kSiteUrl);
  EXPECT_EQ(received[0].header("X-Title"), "NORVA Sentrel Desktop");
  const std::string expected =
      R"({"max_tokens":800,"messages":[{"content":[{"text":)" +
      nlohmann::json(std::string(kVerdictInstruction)).dump() +
      R"(,"type":"text"},{"image_url":{"url":"data:image/png;base64,iVBORw0KGgo="},"type":"image_url"}],"role":"user"}],"model":"vendor/model-x","response_format":{"type":"json_object"},"temperature":0.1})";
  EXPECT_EQ(received[0].body, expected);
}

TEST(DirectModel, RedirectsAreFollowedOnlyWithinOpenRoutersHost) {
  const std::string elsewhere = std::string("https://") + testing::kOtherTestHost + kPath;
  for (const std::string& location : {std::string("/api/v2/chat/completions"), elsewhere}) {
    FakeService service;
    service.on("POST", kPath, Reply::redirect(307, location));
    service.on("POST", "/api/v2/chat/completions", answer_with_content(R"({"verdict":"safe"})"));
    const auto verdict = analyze_via_openrouter("sk-or-1", "vendor/model-x", kFrame);
    if (location == elsewhere) {
      ASSERT_FALSE(verdict);
      EXPECT_EQ(verdict.error(), std::string("openrouter request failed: redirect to ") +
                                     testing::kOtherTestHost + " refused");
      EXPECT_EQ(service.request_count(), 1u);
    } else {
      ASSERT_TRUE(verdict) << verdict.error();
      EXPECT_EQ(verdict->verdict, "safe");
      EXPECT_EQ(service.requests().at(1).host(), "openrouter.ai");
    }
  }
}

TEST(DirectModel, ClassifiesFailures) {
  std::string long_body;
  for (int i = 0; i < 300; ++i) long_body += "\xe2\x82\xac";  // €, three bytes each
  std::string first_200;
  for (int i = 0; i < 200; ++i) first_200 += "\xe2\x82\xac";
  const struct {
    Reply reply;
    std::string error;
  } cases[] = {
      {Reply::text(500, long_body), "openrouter error 500: " + first_200},
      {Reply::json(401, R"({"error":{"message":"No auth credentials found"}})"),
       R"(openrouter error 401: {"error":{"message":"No auth credentials found"}})"},
      {Reply::json(200, R"({"choices":[]})"), "openrouter returned no content"},
      {Reply::json(200, R"({"choices":[{"message":{"content":7}}]})"),
       "openrouter returned no content"},
      {Reply::json(200, R"({"choices":[{"text":"x"}]})"), "openrouter returned no content"},
      {Reply::json(200, R"([])"), "openrouter returned no content"},
      {answer_with_content("I cannot tell."), "could not parse verdict JSON: I cannot tell."},
  };
  for (const auto& c : cases) {
    FakeService service;
    service.on("POST", kPath, c.reply);
    EXPECT_EQ(analyze_via_openrouter("sk-secret", "m", kFrame), fail(c.error)) << c.error;
  }

  FakeService service;
  service.on("POST", kPath, Reply::json(200, "not json"));
  const auto not_json = analyze_via_openrouter("sk-secret", "m", kFrame);
  ASSERT_FALSE(not_json);
  EXPECT_THAT(not_json.error(), StartsWith("or json: "));

  ScopedEnv unreachable(
      "SENTREL_TEST_RESOLVE",
      "openrouter.ai:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
  const auto offline = analyze_via_openrouter("sk-secret", "m", kFrame);
  ASSERT_FALSE(offline);
  EXPECT_THAT(offline.error(), StartsWith("openrouter request failed: "));
  EXPECT_THAT(offline.error(), Not(HasSubstr("sk-secret")));
}

class KeySearch : public ::testing::Test {
 protected:
  TempHome home_;
  ScopedEnv no_env_key_{"OPENROUTER_API_KEY", std::nullopt};
  std::filesystem::path master() const { return home_.path() / ".env.master"; }
  std::filesystem::path quarrybend() const { return home_.path() / "quarrybend" / ".env"; }
};

TEST_F(KeySearch, SettingThenEnvironmentThenKeyFiles) {
  write_file(master(), "OPENROUTER_API_KEY=sk-file\n");
  EXPECT_EQ(find_openrouter_key("  sk-setting \n"), "sk-setting");
  {
    ScopedEnv env("OPENROUTER_API_KEY", " sk-env ");
    EXPECT_EQ(find_openrouter_key(" \t "), "sk-env");
  }
  {
    ScopedEnv blank("OPENROUTER_API_KEY", "   ");
    EXPECT_EQ(find_openrouter_key(""), "sk-file");
  }
  EXPECT_EQ(find_openrouter_key(""), "sk-file");
}

TEST_F(KeySearch, KeyFileLines) {
  const struct {
    std::string master;
    std::string quarrybend;
    std::optional<std::string> key;
  } cases[] = {
      {"# keys\nOPENROUTER_API_KEY=\nOPENROUTER_API_KEY = spaced\n"
       "  OPENROUTER_API_KEY=\"sk-quoted\"  \r\nOPENROUTER_API_KEY=sk-later\n",
       "", "sk-quoted"},
      {"OPENROUTER_API_KEY=\"\"\nOPENROUTER_API_KEY=''\n", "OPENROUTER_API_KEY='sk-single'",
       "sk-single"},
      {"OPENROUTER_API_KEY=\"' sk-mixed '\"", "", "sk-mixed"},
      {"OTHER=1\nopenrouter_api_key=sk-lower\n", "OPENROUTER_API_KEY=sk-second\r\n", "sk-second"},
      {"OPENROUTER_API_KEY=sk-bad-\xff\n", "OPENROUTER_API_KEY=sk-from-quarrybend",
       "sk-from-quarrybend"},
      {"OPENROUTER_API_KEY=", "", std::nullopt},
  };
  for (const auto& c : cases) {
    write_file(master(), c.master);
    write_file(quarrybend(), c.quarrybend);
    EXPECT_EQ(find_openrouter_key(""), c.key) << c.master;
  }
}

TEST_F(KeySearch, WithoutAKeyNothingIsSent) {
  FakeService service;
  service.on("POST", kPath, answer_with_content("{}"));
  EXPECT_EQ(analyze_frame(kFrame, "", "vendor/model"), fail(kNoKey));
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(KeySearch, BlankModelSettingUsesTheDefaultModel) {
  write_file(quarrybend(), "OPENROUTER_API_KEY=sk-qb\n");
  FakeService service;
  service.on("POST", kPath, answer_with_content(R"({"verdict":"safe","confidence":0.97})"));
  const auto verdict = analyze_frame(kFrame, "", "  ");
  ASSERT_TRUE(verdict) << verdict.error();
  EXPECT_EQ(verdict->model, "qwen/qwen3-vl-8b-instruct");
  EXPECT_EQ(verdict->verdict, "safe");
  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].header("Authorization"), "Bearer sk-qb");
  EXPECT_EQ(nlohmann::json::parse(received[0].body)["model"], "qwen/qwen3-vl-8b-instruct");

  EXPECT_TRUE(analyze_frame(kFrame, "", " vendor/trimmed "));
  EXPECT_EQ(nlohmann::json::parse(service.requests().back().body)["model"], "vendor/trimmed");
}

}  // namespace
}  // namespace sentrel::analyze
