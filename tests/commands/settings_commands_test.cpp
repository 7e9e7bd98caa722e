#include "commands/settings_commands.h"

#include <gtest/gtest.h>

#include "command_call.h"
#include "command_fixture.h"
#include "engine/app_state.h"
#include "fakes/temp_home.h"
#include "store/settings.h"
#include "util/build_config.h"

namespace sentrel {
namespace {

using nlohmann::json;
using testing::invoke;

json settings_json(const std::string& overrides = "{}") {
  json value = json::parse(
      R"({"interval_ms":5000,"sensitivity":"high","persona":"crypto",)"
      R"("proxy_url":"https://api.norva.example","redact_pii":false,"clipboard_guard":false,)"
      R"("voice_alerts":false,"paused":true,"openrouter_key":" sk-1 ","vision_model":"m/v"})");
  value.update(json::parse(overrides));
  return value;
}

TEST(NormaliseSettings, AppliesTheRulesInOrder) {
  struct Case {
    const char* label;
    const char* overrides;
    std::uint64_t interval;
    const char* sensitivity;
    const char* persona;
    std::string proxy;
  };
  const std::string kDefault = build::kDefaultBaseUrl;
  const Case cases[] = {
      {"kept", "{}", 5000, "high", "crypto", "https://api.norva.example"},
      {"interval low", R"({"interval_ms":500})", 2000, "high", "crypto",
       "https://api.norva.example"},
      {"interval 0", R"({"interval_ms":0})", 2000, "high", "crypto", "https://api.norva.example"},
      {"interval high", R"({"interval_ms":600000})", 120000, "high", "crypto",
       "https://api.norva.example"},
      {"interval edge", R"({"interval_ms":120000})", 120000, "high", "crypto",
       "https://api.norva.example"},
      {"sensitivity case", R"({"sensitivity":"High"})", 5000, "balanced", "crypto",
       "https://api.norva.example"},
      {"sensitivity empty", R"({"sensitivity":""})", 5000, "balanced", "crypto",
       "https://api.norva.example"},
      {"sensitivity low", R"({"sensitivity":"low"})", 5000, "low", "crypto",
       "https://api.norva.example"},
      {"persona capital", R"({"persona":"Senior"})", 5000, "high", "enterprise",
       "https://api.norva.example"},
      {"persona empty", R"({"persona":""})", 5000, "high", "enterprise",
       "https://api.norva.example"},
      {"persona general", R"({"persona":"general"})", 5000, "high", "general",
       "https://api.norva.example"},
      {"proxy blank", R"({"proxy_url":"   "})", 5000, "high", "crypto", kDefault},
      {"proxy http", R"({"proxy_url":"http://api.norva.example"})", 5000, "high", "crypto",
       kDefault},
      {"proxy other domain", R"({"proxy_url":"https://evil.example"})", 5000, "high", "crypto",
       kDefault},
      {"proxy user part", R"({"proxy_url":"https://a@api.norva.example"})", 5000, "high", "crypto",
       kDefault},
      {"proxy trailing blank kept", R"({"proxy_url":"https://eu.norva.example/ "})", 5000, "high",
       "crypto", "https://eu.norva.example/ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto read = store::read_settings_value(settings_json(c.overrides));
    ASSERT_TRUE(read) << read.error();
    const auto normal = commands::normalise_settings(*read);
    EXPECT_EQ(normal.interval_ms, c.interval);
    EXPECT_EQ(normal.sensitivity, c.sensitivity);
    EXPECT_EQ(normal.persona, c.persona);
    EXPECT_EQ(normal.proxy_url, c.proxy);
    // Everything else is left as sent.
    EXPECT_FALSE(normal.redact_pii);
    EXPECT_TRUE(normal.paused);
    EXPECT_EQ(normal.openrouter_key, " sk-1 ");
    EXPECT_EQ(normal.vision_model, "m/v");
  }
}

class SettingsCommandsTest : public testing::CommandTest {};

TEST_F(SettingsCommandsTest, SetSettingsSavesAppliesAndAnnounces) {
  {
    auto watch = app_.state()->screen_watch.lock();
    (*watch)->cycle_interval_ms = 8000;
  }
  const auto outcome = invoke(app_, "sentrel_set_settings",
                              json{{"settings", settings_json(R"({"interval_ms":500})")}});
  ASSERT_TRUE(outcome.reply) << outcome.reply.error();
  // The answer is the normalised record, the key as sent.
  EXPECT_EQ(
      outcome.reply.value(),
      R"({"interval_ms":2000,"sensitivity":"high","persona":"crypto",)"
      R"("proxy_url":"https://api.norva.example","redact_pii":false,"clipboard_guard":false,)"
      R"("voice_alerts":false,"paused":true,"openrouter_key":" sk-1 ","vision_model":"m/v"})");
  EXPECT_EQ((*app_.state()->screen_watch.lock())->cycle_interval_ms, 2000u);
  ASSERT_EQ(app_.event_names(), std::vector<std::string>{"sentrel:status"});
  EXPECT_EQ(app_.events()[0].json()["interval_ms"], 2000);

  // Stored: the key trimmed in the keychain, the file without it.
  EXPECT_EQ(app_.keychain_->peek("openrouter-key"), "sk-1");
  const auto loaded = store::load_settings(app_.keychain());
  EXPECT_EQ(loaded.interval_ms, 2000u);
  EXPECT_EQ(loaded.openrouter_key, "sk-1");
  EXPECT_EQ(testing::read_file(home_.data_dir() / "settings.json").find("sk-1"), std::string::npos);

  // Read from any window, with the live key.
  const auto read = invoke(app_, "sentrel_get_settings", json::object(), "quickask");
  EXPECT_EQ(read.result()["openrouter_key"], "sk-1");
  EXPECT_EQ(read.result()["interval_ms"], 2000);
}

TEST_F(SettingsCommandsTest, SettingsWithoutTheOptionalKeysRemoveTheStoredKey) {
  ASSERT_TRUE(app_.keychain().set("openrouter-key", "sk-old"));
  json settings = settings_json();
  settings.erase("openrouter_key");
  settings.erase("vision_model");
  const auto outcome = invoke(app_, "sentrel_set_settings", json{{"settings", settings}});
  ASSERT_TRUE(outcome.reply) << outcome.reply.error();
  EXPECT_EQ(outcome.result()["openrouter_key"], "");
  EXPECT_EQ(outcome.result()["vision_model"], "");
  EXPECT_EQ(app_.keychain_->peek("openrouter-key"), std::nullopt);

  json partial = settings_json();
  partial.erase("paused");
  const auto refused = invoke(app_, "sentrel_set_settings", json{{"settings", partial}});
  EXPECT_NE(refused.reply.error().find("paused"), std::string::npos) << refused.reply.error();
}

TEST_F(SettingsCommandsTest, AFailedSaveChangesNothingElse) {
  // A folder in the settings file's place: the final rename fails.
  std::filesystem::create_directories(home_.data_dir() / "settings.json" / "x");
  {
    auto watch = app_.state()->screen_watch.lock();
    (*watch)->cycle_interval_ms = 8000;
  }
  const auto outcome = invoke(app_, "sentrel_set_settings", json{{"settings", settings_json()}});
  ASSERT_FALSE(outcome.reply);
  EXPECT_EQ(outcome.reply.error().rfind("rename: ", 0), 0u) << outcome.reply.error();
  EXPECT_EQ((*app_.state()->screen_watch.lock())->cycle_interval_ms, 8000u);
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(SettingsCommandsTest, SetAuthStoresTheAccountAndAnnouncesIt) {
  const auto outcome =
      invoke(app_, "sentrel_set_auth",
             json{{"token", "  tok  "}, {"email", "ana@example.com"}, {"name", ""}});
  ASSERT_TRUE(outcome.reply) << outcome.reply.error();
  EXPECT_EQ(outcome.reply.value(), R"({"signed_in":true,"email":"ana@example.com","name":""})");
  EXPECT_EQ(app_.keychain_->peek("bearer-token"), "  tok  ");
  EXPECT_EQ(app_.keychain_->peek("account-email"), "ana@example.com");
  EXPECT_EQ(app_.keychain_->peek("account-name"), std::nullopt);
  ASSERT_EQ(app_.event_names(),
            (std::vector<std::string>{"sentrel:auth-changed", "sentrel:status"}));
  EXPECT_EQ(app_.events()[0].payload, outcome.reply.value());
  EXPECT_EQ(app_.events()[1].json()["signed_in"], true);
}

TEST_F(SettingsCommandsTest, SetAuthRefusesABlankTokenAndStopsAtAFailedWrite) {
  for (const char* token : {"", "   ", "\t\n"}) {
    EXPECT_EQ(commands::set_auth_inner(app_, token, "a@b.c", "A").error(), "auth token is empty");
  }
  EXPECT_EQ(app_.keychain_->item_count(), 0u);

  app_.keychain_->fail_writes(true);
  const auto refused = commands::set_auth_inner(app_, "tok", "a@b.c", "A");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("keychain", 0), 0u) << refused.error();
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(SettingsCommandsTest, SignOutAlwaysSucceedsAndForgetsTheAccount) {
  for (int round = 0; round < 2; ++round) {  // signed in, then already signed out
    SCOPED_TRACE(round);
    if (round == 0) sign_in();
    app_.clear_recording();
    const auto outcome = invoke(app_, "sentrel_sign_out");
    EXPECT_EQ(outcome.reply.value(), R"({"signed_in":false,"email":"","name":""})");
    ASSERT_EQ(app_.event_names(),
              (std::vector<std::string>{"sentrel:auth-changed", "sentrel:status"}));
    EXPECT_EQ(app_.events()[1].json()["signed_in"], false);
    EXPECT_EQ(app_.keychain_->item_count(), 0u);
  }
  EXPECT_EQ(invoke(app_, "sentrel_get_auth").reply.value(),
            R"({"signed_in":false,"email":"","name":""})");
  EXPECT_EQ(invoke(app_, "sentrel_status").result()["signed_in"], false);
}

}  // namespace
}  // namespace sentrel
