#include "store/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "fakes/memory_keychain.h"
#include "fakes/temp_home.h"
#include "store/keychain_items.h"
#include "util/build_config.h"

namespace sentrel::store {
namespace {

using testing::MemoryKeychain;
using testing::TempHome;

constexpr const char* kFullFile = R"({
  "interval_ms": 15000,
  "sensitivity": "high",
  "persona": "crypto",
  "proxy_url": "https://api.norva.example/",
  "redact_pii": false,
  "clipboard_guard": false,
  "voice_alerts": false,
  "paused": true,
  "openrouter_key": "",
  "vision_model": "some/model"
})";

SentrelSettings full_file_settings() {
  SentrelSettings s;
  s.interval_ms = 15000;
  s.sensitivity = "high";
  s.persona = "crypto";
  s.proxy_url = "https://api.norva.example/";
  s.redact_pii = false;
  s.clipboard_guard = false;
  s.voice_alerts = false;
  s.paused = true;
  s.vision_model = "some/model";
  return s;
}

class SettingsTest : public ::testing::Test {
 protected:
  void write_settings(const std::string& text) {
    testing::write_file(home_.data_dir() / "settings.json", text);
  }
  SentrelSettings defaults_with_key(const std::string& key) {
    SentrelSettings s;
    s.openrouter_key = key;
    return s;
  }

  TempHome home_;
  MemoryKeychain keychain_;
};

TEST_F(SettingsTest, NoFileGivesTheDefaultsWithTheKeychainKey) {
  ASSERT_TRUE(keychain_.set("openrouter-key", "sk-or-1"));
  const SentrelSettings loaded = load_settings(keychain_);
  EXPECT_EQ(loaded.interval_ms, 8000u);
  EXPECT_EQ(loaded.sensitivity, "balanced");
  EXPECT_EQ(loaded.persona, "enterprise");
  EXPECT_EQ(loaded.proxy_url, build::kDefaultBaseUrl);
  EXPECT_TRUE(loaded.redact_pii);
  EXPECT_TRUE(loaded.clipboard_guard);
  EXPECT_TRUE(loaded.voice_alerts);
  EXPECT_FALSE(loaded.paused);
  EXPECT_EQ(loaded.openrouter_key, "sk-or-1");
  EXPECT_EQ(loaded.vision_model, "qwen/qwen3-vl-8b-instruct");
  EXPECT_TRUE(std::filesystem::is_directory(home_.data_dir()));
}

TEST_F(SettingsTest, AFullFileLoadsButItsKeyIsAlwaysReplacedByTheKeychains) {
  std::string text = kFullFile;
  text.replace(text.find("\"openrouter_key\": \"\""), 20, "\"openrouter_key\": \"leaked\"");
  write_settings(text);
  SentrelSettings expected = full_file_settings();
  EXPECT_EQ(load_settings(keychain_), expected);  // no keychain item: empty key
  ASSERT_TRUE(keychain_.set("openrouter-key", "sk-real"));
  expected.openrouter_key = "sk-real";
  EXPECT_EQ(load_settings(keychain_), expected);
}

TEST_F(SettingsTest, EveryReaderFailureFallsBackToAllTenDefaults) {
  ASSERT_TRUE(keychain_.set("openrouter-key", "sk"));
  const std::string base = kFullFile;
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = base;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"missing paused", replaced(",\n  \"paused\": true", "")},
      {"duplicate paused", replaced("\"paused\": true", "\"paused\": true, \"paused\": false")},
      {"duplicate optional key",
       replaced("\"vision_model\"", "\"vision_model\": \"a\", \"vision_model\"")},
      {"float interval", replaced("15000", "15000.0")},
      {"negative interval", replaced("15000", "-1")},
      {"quoted interval", replaced("15000", "\"15000\"")},
      {"interval beyond 64 bits", replaced("15000", "18446744073709551616")},
      {"string boolean", replaced("\"paused\": true", "\"paused\": \"true\"")},
      {"null text", replaced("\"high\"", "null")},
      {"not JSON", "interval_ms=8000"},
      {"trailing text", base + " x"},
      {"two values", base + base},
      {"empty file", ""},
      {"top-level string", "\"settings\""},
      {"short array", R"([8000, "low", "senior", "https://x", true, true, true])"},
      {"long array",
       R"([8000, "low", "senior", "https://x", true, true, true, false, "", "m", "extra"])"},
      {"not UTF-8", replaced("\"high\"", "\"hi\xff\"")},
      // A byte-order mark is not white space: only white space may surround the value.
      {"byte-order mark", "\xef\xbb\xbf" + base},
  };
  for (const auto& c : cases) {
    write_settings(c.text);
    EXPECT_EQ(load_settings(keychain_), defaults_with_key("sk")) << c.name;
  }
}

TEST_F(SettingsTest, OptionalKeysReadAsEmptyAndUnknownKeysAreIgnored) {
  write_settings(R"({"interval_ms": 2000, "sensitivity": "low", "persona": "senior",
    "proxy_url": "https://p", "redact_pii": true, "clipboard_guard": true,
    "voice_alerts": true, "paused": false, "extra": 1, "extra": {"deep": [1, 2]}})");
  const SentrelSettings loaded = load_settings(keychain_);
  EXPECT_EQ(loaded.interval_ms, 2000u);
  EXPECT_EQ(loaded.sensitivity, "low");
  EXPECT_EQ(loaded.vision_model, "");
  EXPECT_EQ(loaded.openrouter_key, "");

  // Keys repeated inside nested values are not the settings' own keys.
  write_settings(R"({"interval_ms": 1, "sensitivity": "", "persona": "", "proxy_url": "",
    "redact_pii": true, "clipboard_guard": true, "voice_alerts": true, "paused": false,
    "nested": {"paused": 1, "paused": 2}})");
  EXPECT_EQ(load_settings(keychain_).interval_ms, 1u);
}

TEST(SettingsReader, ArrayFormGivesValuesByPosition) {
  const auto eight =
      read_settings_text(R"( [9000, "low", "senior", "https://p", false, true, false, true] )");
  ASSERT_TRUE(eight) << eight.error();
  EXPECT_EQ(eight->interval_ms, 9000u);
  EXPECT_EQ(eight->persona, "senior");
  EXPECT_FALSE(eight->redact_pii);
  EXPECT_TRUE(eight->paused);
  EXPECT_EQ(eight->openrouter_key, "");
  EXPECT_EQ(eight->vision_model, "");

  const auto ten = read_settings_value(nlohmann::json::parse(
      R"([9000, "low", "senior", "https://p", false, true, false, true, "k", "m"])"));
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->openrouter_key, "k");
  EXPECT_EQ(ten->vision_model, "m");
}

TEST(SettingsReader, ErrorsNameTheKeyTheKindsOrTheLength) {
  nlohmann::json value = nlohmann::json::parse(kFullFile);
  value.erase("paused");
  value.erase("voice_alerts");
  auto missing = read_settings_value(value);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "missing field `voice_alerts`");

  const auto wrong = read_settings_value(nlohmann::json::parse(R"("{}")"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "invalid type: string, expected a settings object or array");

  value = nlohmann::json::parse(kFullFile);
  value["interval_ms"] = -5;
  auto negative = read_settings_value(value);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error(),
            "interval_ms: invalid type: negative integer, expected an unsigned 64-bit integer");
  value["interval_ms"] = 5;  // a signed but non-negative number built in code is accepted
  EXPECT_TRUE(read_settings_value(value));
  value["paused"] = "yes";
  auto text_flag = read_settings_value(value);
  ASSERT_FALSE(text_flag);
  EXPECT_EQ(text_flag.error(), "paused: invalid type: string, expected a boolean");

  auto duplicate = read_settings_text(R"({"paused": true, "paused": true})");
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error(), "duplicate field `paused`");

  auto short_array = read_settings_value(nlohmann::json::array({1, "a"}));
  ASSERT_FALSE(short_array);
  EXPECT_EQ(short_array.error(), "invalid length 2, expected 10 elements");
}

TEST_F(SettingsTest, SaveWritesThePrettyFileWithoutTheKeyAndTheKeyToTheKeychain) {
  SentrelSettings s = full_file_settings();
  s.openrouter_key = " \t sk-or-v1-abc\u3000\n";
  s.sensitivity = "quote\"d";
  ASSERT_TRUE(save_settings(keychain_, s));

  EXPECT_EQ(keychain_.peek("openrouter-key"), "sk-or-v1-abc");
  const auto file = home_.data_dir() / "settings.json";
  EXPECT_EQ(testing::read_file(file),
            "{\n"
            "  \"interval_ms\": 15000,\n"
            "  \"sensitivity\": \"quote\\\"d\",\n"
            "  \"persona\": \"crypto\",\n"
            "  \"proxy_url\": \"https://api.norva.example/\",\n"
            "  \"redact_pii\": false,\n"
            "  \"clipboard_guard\": false,\n"
            "  \"voice_alerts\": false,\n"
            "  \"paused\": true,\n"
            "  \"openrouter_key\": \"\",\n"
            "  \"vision_model\": \"some/model\"\n"
            "}");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(home_.data_dir() / "settings.tmp"));

  SentrelSettings expected = s;
  expected.openrouter_key = "sk-or-v1-abc";
  EXPECT_EQ(load_settings(keychain_), expected);
}

TEST_F(SettingsTest, SavingAnEmptyKeyDeletesTheKeychainItem) {
  ASSERT_TRUE(keychain_.set("openrouter-key", "old"));
  SentrelSettings s;
  s.openrouter_key = "   ";
  ASSERT_TRUE(save_settings(keychain_, s));
  EXPECT_EQ(keychain_.peek("openrouter-key"), std::nullopt);
  EXPECT_NE(testing::read_file(home_.data_dir() / "settings.json").find("\"openrouter_key\": \"\""),
            std::string::npos);
}

TEST_F(SettingsTest, SaveStillWritesTheFileWhenTheKeychainRefuses) {
  keychain_.fail_writes(true);
  SentrelSettings s;
  s.openrouter_key = "sk";
  s.interval_ms = 3000;
  ASSERT_TRUE(save_settings(keychain_, s));
  EXPECT_EQ(load_settings(keychain_).interval_ms, 3000u);
}

TEST_F(SettingsTest, SaveFailsWithTheDirectoryErrorAfterUpdatingTheKeychain) {
  // A plain file where the data directory's parent should be.
  const auto blocker = home_.path() / "blocker";
  testing::write_file(blocker, "x");
  testing::ScopedEnv data_home("XDG_DATA_HOME", blocker.string());
  SentrelSettings s;
  s.openrouter_key = "sk-new";
  const auto saved = save_settings(keychain_, s);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().rfind("create config dir: ", 0), 0u) << saved.error();
  EXPECT_EQ(keychain_.peek("openrouter-key"), "sk-new");
  // Loading cannot find the directory either: defaults, and no key read at all.
  EXPECT_EQ(load_settings(keychain_), SentrelSettings{});
}

TEST_F(SettingsTest, FailedFileStepsReportTheirLabelAndKeepTheOldFile) {
  SentrelSettings first;
  first.interval_ms = 4000;
  ASSERT_TRUE(save_settings(keychain_, first));
  const auto dir = home_.data_dir();
  const std::string before = testing::read_file(dir / "settings.json");

  std::filesystem::create_directory(dir / "settings.tmp");
  auto blocked_tmp = save_settings(keychain_, SentrelSettings{});
  ASSERT_FALSE(blocked_tmp);
  EXPECT_EQ(blocked_tmp.error().rfind("write tmp: ", 0), 0u) << blocked_tmp.error();
  EXPECT_EQ(testing::read_file(dir / "settings.json"), before);
  std::filesystem::remove(dir / "settings.tmp");

  // A non-empty directory cannot be replaced by a rename.
  std::filesystem::remove(dir / "settings.json");
  std::filesystem::create_directories(dir / "settings.json" / "inside");
  auto blocked_rename = save_settings(keychain_, SentrelSettings{});
  ASSERT_FALSE(blocked_rename);
  EXPECT_EQ(blocked_rename.error().rfind("rename: ", 0), 0u) << blocked_rename.error();
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.tmp"));
}

TEST_F(SettingsTest, ConcurrentSavesNeverTripOverTheSharedTemporaryFile) {
  std::vector<std::thread> savers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    savers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        SentrelSettings s;
        s.interval_ms = static_cast<std::uint64_t>(2000 + t);
        if (!save_settings(keychain_, s)) ++failures;
      }
    });
  }
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(failures.load(), 0);
  const auto loaded = read_settings_text(testing::read_file(home_.data_dir() / "settings.json"));
  ASSERT_TRUE(loaded);
  EXPECT_GE(loaded->interval_ms, 2000u);
  EXPECT_LT(loaded->interval_ms, 2008u);
}

TEST(SettingsJson, CompactFormCarriesTheKeyForThePages) {
  SentrelSettings s;
  s.openrouter_key = "sk-live";
  EXPECT_EQ(to_json(s), std::string("{\"interval_ms\":8000,\"sensitivity\":\"balanced\","
                                    "\"persona\":\"enterprise\",\"proxy_url\":\"") +
                            build::kDefaultBaseUrl +
                            "\",\"redact_pii\":true,\"clipboard_guard\":true,\"voice_alerts\":true,"
                            "\"paused\":false,\"openrouter_key\":\"sk-live\","
                            "\"vision_model\":\"qwen/qwen3-vl-8b-instruct\"}");
}

}  // namespace
}  // namespace sentrel::store
