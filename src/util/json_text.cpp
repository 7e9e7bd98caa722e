#include "util/json_text.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace sentrel::json {

namespace {

// Parser events that only count levels: reading stops at the first one too many.
struct DepthLimit {
  std::size_t max_depth;
  std::size_t depth = 0;
  bool too_deep = false;

  bool enter() {
    too_deep = ++depth > max_depth;
    return !too_deep;
  }
  bool leave() {
    --depth;
    return true;
  }

  bool start_object(std::size_t /*size*/) { return enter(); }
  bool start_array(std::size_t /*size*/) { return enter(); }
  bool end_object() { return leave(); }
  bool end_array() { return leave(); }
  bool null() { return true; }
  bool boolean(bool /*value*/) { return true; }
  bool number_integer(std::int64_t /*value*/) { return true; }
  bool number_unsigned(std::uint64_t /*value*/) { return true; }
  bool number_float(double /*value*/, const std::string& /*text*/) { return true; }
  bool string(std::string& /*value*/) { return true; }
  bool binary(nlohmann::json::binary_t& /*value*/) { return true; }
  bool key(std::string& /*name*/) { return true; }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) {
    return false;
  }
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// Just past the string that opens at `at`.
std::size_t past_string(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return text.size();
}

// Just past the value that begins at `at`.
std::size_t past_value(std::string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  if (text[at] == '"') return past_string(text, at);
  if (text[at] != '{' && text[at] != '[') {
    while (at < text.size() && !is_space(text[at]) && text[at] != ',' && text[at] != '}' &&
           text[at] != ']') {
      ++at;
    }
    return at;
  }
  std::size_t depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = past_string(text, at);
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return at + 1;
    }
    ++at;
  }
  return at;
}

// Whether the string token `quoted` (with its quotes) spells `key`.
bool names(std::string_view quoted, std::string_view key) {
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  if (inner.find('\\') == std::string_view::npos) return inner == key;
  const auto decoded = nlohmann::json::parse(quoted, nullptr, /*allow_exceptions=*/false);
  return decoded.is_string() && decoded.get_ref<const std::string&>() == key;
}

}  // namespace

bool nests_deeper_than(std::string_view text, std::size_t max_depth) {
  DepthLimit limit{max_depth};
  (void)nlohmann::json::sax_parse(text, &limit);
  return limit.too_deep;
}

std::optional<std::string_view> member_text(std::string_view object_text, std::string_view key) {
  // The JSON parser reads past a leading UTF-8 byte-order mark; the text view must agree
  // with the value it parsed.
  if (object_text.starts_with("\xEF\xBB\xBF")) object_text.remove_prefix(3);
  std::size_t at = skip_space(object_text, 0);
  if (at >= object_text.size() || object_text[at] != '{') return std::nullopt;
  std::optional<std::string_view> found;
  at = skip_space(object_text, at + 1);
  while (at < object_text.size() && object_text[at] == '"') {
    const std::size_t key_end = past_string(object_text, at);
    const bool wanted = names(object_text.substr(at, key_end - at), key);
    at = skip_space(object_text, key_end);
    if (at >= object_text.size() || object_text[at] != ':') return std::nullopt;
    at = skip_space(object_text, at + 1);
    const std::size_t value_end = past_value(object_text, at);
    if (wanted) found = object_text.substr(at, value_end - at);
    at = skip_space(object_text, value_end);
    if (at < object_text.size() && object_text[at] == ',') at = skip_space(object_text, at + 1);
  }
  return found;
}

}  // namespace sentrel::json
