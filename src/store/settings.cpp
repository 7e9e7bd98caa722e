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
#include "util/private_files.h"
#include "util/unicode.h"

namespace sentrel::store {

namespace {

using Json = nlohmann::json;

std::string type_error(std::string_view key, const Json& found, std::string_view expected) {
  return std::string(key) + ": invalid type: " + json_kind(found) + ", expected " +
         std::string(expected);
}

Status read_value(const Json& value, std::string_view key, std::string& out) {
  if (!value.is_string()) return fail(type_error(key, value, "a string"));
  out = value.get<std::string>();
  return ok();
}

Status read_value(const Json& value, std::string_view key, bool& out) {
  if (!value.is_boolean()) return fail(type_error(key, value, "a boolean"));
  out = value.get<bool>();
  return ok();
}

Status read_value(const Json& value, std::string_view key, std::uint64_t& out) {
  const auto number = json::as_unsigned(value);
  if (!number) return fail(type_error(key, value, "an unsigned 64-bit integer"));
  out = *number;
  return ok();
}

// One settings field: its key, and how its value is read and written.
struct Field {
  std::string_view key;
  Status (*read)(const Json& value, std::string_view key, SentrelSettings& settings);
  void (*write)(json::Writer& w, const SentrelSettings& settings);
};

template <auto Member>
constexpr Field field(std::string_view key) {
  return {key,
          [](const Json& value, std::string_view name, SentrelSettings& settings) {
            return read_value(value, name, settings.*Member);
          },
          [](json::Writer& w, const SentrelSettings& settings) { w.value(settings.*Member); }};
}

// Every JSON form lists the fields in this order.
constexpr std::array<Field, 10> kFields = {{
    field<&SentrelSettings::interval_ms>("interval_ms"),
    field<&SentrelSettings::sensitivity>("sensitivity"),
    field<&SentrelSettings::persona>("persona"),
    field<&SentrelSettings::proxy_url>("proxy_url"),
    field<&SentrelSettings::redact_pii>("redact_pii"),
    field<&SentrelSettings::clipboard_guard>("clipboard_guard"),
    field<&SentrelSettings::voice_alerts>("voice_alerts"),
    field<&SentrelSettings::paused>("paused"),
    field<&SentrelSettings::openrouter_key>("openrouter_key"),
    field<&SentrelSettings::vision_model>("vision_model"),
}};
// The first eight keys are required; the last two read as empty text when left out.
constexpr std::size_t kRequiredKeys = 8;

constexpr auto kKeys = [] {
  std::array<std::string_view, kFields.size()> keys{};
  for (std::size_t i = 0; i < kFields.size(); ++i) keys[i] = kFields[i].key;
  return keys;
}();

std::string errno_text() {
  return std::generic_category().message(errno);
}

void write_members(json::Writer& w, const SentrelSettings& settings) {
  w.begin_object();
  for (const Field& f : kFields) {
    w.key(f.key);
    f.write(w, settings);
  }
  w.end_object();
}

}  // namespace

Result<std::filesystem::path> config_dir() {
  const auto base = platform::data_dir_base();
  if (!base) return fail("could not resolve config dir");
  std::filesystem::path dir = *base / platform::kAppIdentifier;
  // The folder holds chats, alert summaries and the egress log: the user's alone.
  if (auto created = util::create_private_directories(dir); !created) {
    return fail("create config dir: " + created.error());
  }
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
      if (auto read = kFields[i].read(*found, kKeys[i], settings); !read) {
        return fail(read.error());
      }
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
      if (auto read = kFields[i].read(value[i], kKeys[i], settings); !read) {
        return fail(read.error());
      }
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
