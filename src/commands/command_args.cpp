#include "commands/command_args.h"

#include <limits>

#include "util/json_read.h"
#include "util/json_text.h"

namespace sentrel::commands {

namespace {

// How a JSON value that did not fit is described in an argument error.
std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>() < 0 ? "a negative integer" : "an integer";
    case nlohmann::json::value_t::number_unsigned:
      return "an integer";
    case nlohmann::json::value_t::number_float:
      return "a number with a fraction or exponent";
    default:
      return "an unsupported value";
  }
}

}  // namespace

ArgReader::ArgReader(std::string_view command, const nlohmann::json& args,
                     std::string_view args_text)
    : command_(command), args_(args), args_text_(args_text) {}

const nlohmann::json* ArgReader::find(std::string_view key) const {
  return json::find_member(args_, key);
}

bool ArgReader::is_absent_or_null(std::string_view key) const {
  const auto* member = find(key);
  return member == nullptr || member->is_null();
}

tl::unexpected<std::string> ArgReader::error(std::string_view key, std::string_view problem) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + command_ +
              "`: " + std::string(problem));
}

Result<std::uint64_t> ArgReader::unsigned_integer(std::string_view key, std::uint64_t max,
                                                  std::string_view kind) const {
  const auto* member = find(key);
  if (member == nullptr) return error(key, "missing required key");
  const auto number = json::as_unsigned(*member);
  if (!number) return error(key, "expected " + std::string(kind) + ", found " + describe(*member));
  if (*number > max) {
    return error(key, "expected " + std::string(kind) + ", found " + std::to_string(*number) +
                          " (out of range)");
  }
  return *number;
}

Result<std::uint64_t> ArgReader::u64(std::string_view key) const {
  return unsigned_integer(key, std::numeric_limits<std::uint64_t>::max(),
                          "an unsigned 64-bit integer");
}

Result<std::uint32_t> ArgReader::u32(std::string_view key) const {
  return unsigned_integer(key, std::numeric_limits<std::uint32_t>::max(),
                          "an unsigned 32-bit integer")
      .map([](std::uint64_t number) { return static_cast<std::uint32_t>(number); });
}

Result<std::string> ArgReader::text(std::string_view key) const {
  const auto* member = find(key);
  if (member == nullptr) return error(key, "missing required key");
  if (!member->is_string()) return error(key, "expected a string, found " + describe(*member));
  return member->get<std::string>();
}

Result<bool> ArgReader::boolean(std::string_view key) const {
  const auto* member = find(key);
  if (member == nullptr) return error(key, "missing required key");
  if (!member->is_boolean()) return error(key, "expected a boolean, found " + describe(*member));
  return member->get<bool>();
}

Result<nlohmann::json> ArgReader::value(std::string_view key) const {
  const auto* member = find(key);
  if (member == nullptr) return error(key, "missing required key");
  return *member;
}

Result<store::SentrelSettings> ArgReader::settings(std::string_view key) const {
  const auto* member = find(key);
  if (member == nullptr) return error(key, "missing required key");
  const auto text = args_text_.empty() ? std::nullopt : json::member_text(args_text_, key);
  auto settings = text ? store::read_settings_text(*text) : store::read_settings_value(*member);
  if (!settings) return error(key, settings.error());
  return settings;
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) const {
  if (is_absent_or_null(key)) return std::optional<std::string>();
  return text(key).map([](std::string value) { return std::optional<std::string>(value); });
}

Result<std::optional<bool>> ArgReader::optional_boolean(std::string_view key) const {
  if (is_absent_or_null(key)) return std::optional<bool>();
  return boolean(key).map([](bool value) { return std::optional<bool>(value); });
}

Result<std::optional<nlohmann::json>> ArgReader::optional_value(std::string_view key) const {
  if (is_absent_or_null(key)) return std::optional<nlohmann::json>();
  return std::optional<nlohmann::json>(*find(key));
}

}  // namespace sentrel::commands
