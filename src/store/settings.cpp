#include "store/settings.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/platform_constants.h"
#include "store/keychain_items.h"
#include "store/strict_json.h"
#include "store/text_file.h"
#include "util/file_io.h"
#include "util/json_read.h"
#include "util/json_writer.h"
#include "util/unicode.h"

namespace sentrel::store {

namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 10> kKeys = {
    "interval_ms",     "sensitivity",  "persona", "proxy_url",      "redact_pii",
    "clipboard_guard", "voice_alerts", "paused",  "openrouter_key", "vision_model"};
// The first eight keys are required; the last two read as empty text when left out.
constexpr std::size_t kRequiredKeys = 8;

std::string type_error(std::string_view key, const Json& found, std::string_view expected) {
  return std::string(key) + ": invalid type: " + json_kind(found) + ", expected " +
         std::string(expected);
}

Status read_text(const Json& value, std::string_view key, std::string& out) {
  if (!value.is_string()) return fail(type_error(key, value, "a string"));
  out = value.get<std::string>();
  return ok();
}

Status read_flag(const Json& value, std::string_view key, bool& out) {
  if (!value.is_boolean()) return fail(type_error(key, value, "a boolean"));
  out = value.get<bool>();
  return ok();
}

Status read_interval(const Json& value, std::string_view key, std::uint64_t& out) {
  const auto number = json::as_unsigned(value);
  if (!number) return fail(type_error(key, value, "an unsigned 64-bit integer"));
  out = *number;
  return ok();
}

// Reads the value of the key at `index` (table order) into its field.
Status read_field(SentrelSettings& s, std::size_t index, const Json& value) {
  const std::string_view key = kKeys[index];
  switch (index) {
    case 0:
      return read_interval(value, key, s.interval_ms);
    case 1:
      return read_text(value, key, s.sensitivity);
    case 2:
      return read_text(value, key, s.persona);
    case 3:
      return read_text(value, key, s.proxy_url);
    case 4:
      return read_flag(value, key, s.redact_pii);
    case 5:
      return read_flag(value, key, s.clipboard_guard);
    case 6:
      return read_flag(value, key, s.voice_alerts);
    case 7:
      return read_flag(value, key, s.paused);
    case 8:
      return read_text(value, key, s.openrouter_key);
    case 9:
      return read_text(value, key, s.vision_model);
    default:
      return fail("unknown settings field");
  }
}

std::string errno_text() {
  return std::generic_category().message(errno);
}

void write_members(json::Writer& w, const SentrelSettings& s) {
  w.begin_object();
  w.key("interval_ms").value(s.interval_ms);
  w.key("sensitivity").value(s.sensitivity);
  w.key("persona").value(s.persona);
  w.key("proxy_url").value(s.proxy_url);
  w.key("redact_pii").value(s.redact_pii);
  w.key("clipboard_guard").value(s.clipboard_guard);
  w.key("voice_alerts").value(s.voice_alerts);
  w.key("paused").value(s.paused);
  w.key("openrouter_key").value(s.openrouter_key);
  w.key("vision_model").value(s.vision_model);
  w.end_object();
}

}  // namespace

Result<std::filesystem::path> config_dir() {
  const auto base = platform::data_dir_base();
  if (!base) return fail("could not resolve config dir");
  std::filesystem::path dir = *base / platform::kAppIdentifier;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return fail("create config dir: " + error.message());
  return dir;
}

Result<SentrelSettings> read_settings_value(const Json& value) {
  SentrelSettings settings;
  if (value.is_object()) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const auto found = value.find(std::string(kKeys[i]));
      if (found == value.end()) {
        if (i < kRequiredKeys) return fail("missing field `" + std::string(kKeys[i]) + "`");
        (i == 8 ? settings.openrouter_key : settings.vision_model).clear();
        continue;
      }
      if (auto read = read_field(settings, i, *found); !read) return fail(read.error());
    }
    return settings;
  }
  if (value.is_array()) {
    if (value.size() < kRequiredKeys || value.size() > kKeys.size()) {
      return fail("invalid length " + std::to_string(value.size()) + ", expected " +
                  std::to_string(kKeys.size()) + " elements");
    }
    settings.openrouter_key.clear();
    settings.vision_model.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto read = read_field(settings, i, value[i]); !read) return fail(read.error());
    }
    return settings;
  }
  return fail(std::string("invalid type: ") + json_kind(value) +
              ", expected a settings object or array");
}

Result<SentrelSettings> read_settings_text(std::string_view text) {
  auto value = parse_watching_duplicates(text, kKeys);
  if (!value) return fail(value.error());
  return read_settings_value(*value);
}

std::string to_json(const SentrelSettings& settings) {
  json::Writer w;
  write_members(w, settings);
  return w.take();
}

std::string to_pretty_json(const SentrelSettings& settings) {
  json::Writer w(json::Writer::Style::kPretty);
  write_members(w, settings);
  return w.take();
}

SentrelSettings load_settings(platform::Keychain& keychain) {
  const auto dir = config_dir();
  if (!dir) return SentrelSettings{};
  SentrelSettings settings;
  if (const auto text = read_utf8_file(*dir / "settings.json")) {
    if (auto read = read_settings_text(*text)) settings = std::move(*read);
  }
  // Whatever the file says, the key lives only in the keychain.
  settings.openrouter_key = auth::keychain_get(keychain, auth::kOpenRouterKey);
  return settings;
}

Status save_settings(platform::Keychain& keychain, const SentrelSettings& settings) {
  // Every save goes through the same temporary file, so two saves must not overlap;
  // the lock is process-wide because the file is.
  static std::mutex save_lock;
  const std::lock_guard<std::mutex> held(save_lock);

  // The outcome is deliberately ignored: the file is saved whether or not the keychain
  // took the key.
  (void)auth::keychain_set(keychain, auth::kOpenRouterKey, util::trim(settings.openrouter_key));

  SentrelSettings stored = settings;
  stored.openrouter_key.clear();
  const auto dir = config_dir();
  if (!dir) return fail(dir.error());
  const std::string text = to_pretty_json(stored);

  const std::filesystem::path tmp = *dir / "settings.tmp";
  // Owner-only bits, and on the disk before the rename puts it in the real file's place.
  if (auto written = util::write_whole_file(tmp, text, {.mode = 0600, .sync = true}); !written) {
    return fail("write tmp: " + written.error());
  }
  if (::chmod(tmp.c_str(), 0600) != 0) return fail("chmod: " + errno_text());
  if (::rename(tmp.c_str(), (*dir / "settings.json").c_str()) != 0) {
    return fail("rename: " + errno_text());
  }
  return ok();
}

}  // namespace sentrel::store
