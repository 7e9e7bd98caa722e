#include "metadata_parsers.h"

#include <nlohmann/json.hpp>

#include "util/json_read.h"

namespace sentrel::quillfen {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

// Calls `line_fn` for each line without its line feed and a carriage return before it.
template <class LineFn>
void for_each_line(std::string_view text, LineFn line_fn) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line_fn(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// A "Name: value" header line; none for continuation lines and lines without a colon.
std::optional<std::pair<std::string_view, std::string_view>> header_field(std::string_view line) {
  if (line.empty() || line.front() == ' ' || line.front() == '\t') return std::nullopt;
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::make_pair(trim_blanks(line.substr(0, colon)), trim_blanks(line.substr(colon + 1)));
}

// The third word of "want flag state".
bool state_has_files(std::string_view status) {
  std::string_view state;
  int words = 0;
  while (!status.empty() && words < 3) {
    status = trim_blanks(status);
    const auto end = status.find_first_of(kBlanks);
    state = status.substr(0, end);
    ++words;
    status = end == std::string_view::npos ? std::string_view() : status.substr(end);
  }
  return words == 3 && !state.empty() && state != "not-installed" && state != "config-files";
}

std::optional<nlohmann::json> parse_object(std::string_view text) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

std::optional<std::string> non_empty_string(const nlohmann::json& object, const char* key) {
  auto text = json::string_member(object, key);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<NameVersion> parse_dpkg_status(std::string_view text) {
  std::vector<NameVersion> out;
  std::string name;
  std::string version;
  std::string status;
  auto finish_paragraph = [&] {
    if (!name.empty() && !version.empty() && state_has_files(status)) {
      out.push_back({name, version});
    }
    name.clear();
    version.clear();
    status.clear();
  };
  for_each_line(text, [&](std::string_view line) {
    if (trim_blanks(line).empty()) {
      finish_paragraph();
      return true;
    }
    if (line.front() == '#') return true;
    const auto field = header_field(line);
    if (!field) return true;
    const auto& [key, value] = *field;
    if (equals_ignoring_case(key, "Package")) {
      name = value;
    } else if (equals_ignoring_case(key, "Version")) {
      version = value;
    } else if (equals_ignoring_case(key, "Status")) {
      status = value;
    }
    return true;
  });
  finish_paragraph();
  return out;
}

std::optional<NameVersion> parse_core_metadata(std::string_view text) {
  std::optional<std::string> name;
  std::optional<std::string> version;
  for_each_line(text, [&](std::string_view line) {
    if (line.empty()) return false;  // the headers end at the first empty line
    const auto field = header_field(line);
    if (!field) return true;
    const auto& [key, value] = *field;
    if (!name && equals_ignoring_case(key, "Name")) name = std::string(value);
    if (!version && equals_ignoring_case(key, "Version")) version = std::string(value);
    return true;
  });
  if (!name || !version || name->empty() || version->empty()) return std::nullopt;
  return NameVersion{*name, *version};
}

std::string normalize_pep503(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  bool in_separator_run = false;
  for (char c : name) {
    if (c == '-' || c == '_' || c == '.') {
      if (!in_separator_run) out.push_back('-');
      in_separator_run = true;
    } else {
      out.push_back(c);
      in_separator_run = false;
    }
  }
  return ascii_lower(out);
}

std::optional<NameVersion> parse_npm_manifest(std::string_view text) {
  const auto manifest = parse_object(text);
  if (!manifest) return std::nullopt;
  auto name = non_empty_string(*manifest, "name");
  auto version = non_empty_string(*manifest, "version");
  if (!name || !version) return std::nullopt;
  return NameVersion{std::move(*name), std::move(*version)};
}

std::optional<NameVersion> parse_vscode_manifest(std::string_view text) {
  const auto manifest = parse_object(text);
  if (!manifest) return std::nullopt;
  auto publisher = non_empty_string(*manifest, "publisher");
  auto name = non_empty_string(*manifest, "name");
  auto version = non_empty_string(*manifest, "version");
  if (!publisher || !name || !version) return std::nullopt;
  return NameVersion{*publisher + "." + *name, std::move(*version)};
}

}  // namespace sentrel::quillfen
