#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/keychain.h"
#include "util/build_config.h"
#include "util/result.h"

namespace sentrel::store {

inline constexpr const char* kDefaultVisionModel = "qwen/qwen3-vl-8b-instruct";

// The ten user settings, in the order of their keys in every JSON form.
struct SentrelSettings {
  std::uint64_t interval_ms = 8000;
  std::string sensitivity = "balanced";
  std::string persona = "enterprise";
  std::string proxy_url = build::kDefaultBaseUrl;
  bool redact_pii = true;
  bool clipboard_guard = true;
  bool voice_alerts = true;
  bool paused = false;
  std::string openrouter_key;  // lives in the keychain item "openrouter-key", never in the file
  std::string vision_model = kDefaultVisionModel;

  bool operator==(const SentrelSettings&) const = default;
};

// The data directory (created with its parents when missing).
// Errors: "could not resolve config dir", "create config dir: " + cause.
[[nodiscard]] Result<std::filesystem::path> config_dir();

// The stored settings, or the defaults on any failure; the key always comes from the
// keychain. Never fails.
[[nodiscard]] SentrelSettings load_settings(platform::Keychain& keychain);

// Stores the key in the keychain (trimmed; empty deletes it) and the rest in
// "settings.json" through a 0600 temporary file renamed over it.
// Errors: the config_dir texts, "serialize: ", "write tmp: ", "chmod: ", "rename: " + cause.
[[nodiscard]] Status save_settings(platform::Keychain& keychain, const SentrelSettings& settings);

// The reading rules, from the settings file's text (duplicate keys detected) and from
// a command's JSON argument. The error names the offending key, type or length.
[[nodiscard]] Result<SentrelSettings> read_settings_text(std::string_view text);
[[nodiscard]] Result<SentrelSettings> read_settings_value(const nlohmann::json& value);

// Compact JSON (what the pages receive) and the settings file's pretty form.
std::string to_json(const SentrelSettings& settings);
std::string to_pretty_json(const SentrelSettings& settings);

}  // namespace sentrel::store
