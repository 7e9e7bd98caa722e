#include "engine/links.h"

#include "platform/platform_constants.h"
#include "util/unicode.h"
#include "util/utf8.h"

namespace sentrel::engine {

namespace {

// Length in bytes of the valid UTF-8 sequence at `i`, with its code point.
std::size_t decode_at(std::string_view text, std::size_t i, char32_t* code_point) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  std::size_t length = 2;
  char32_t value = lead & 0x1F;
  if (lead >= 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    value = lead & 0x0F;
  }
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (byte(i + k) & 0x3F);
  *code_point = value;
  return length;
}

bool ends_link(char32_t c) {
  switch (c) {
    case '\'':
    case '"':
    case '<':
    case '>':
      return true;
    default:
      return util::is_white_space(c);
  }
}

// Where the link body starting at `start` ends (== start when it is empty).
std::size_t body_end(std::string_view text, std::size_t start) {
  std::size_t at = start;
  while (at < text.size()) {
    char32_t c = 0;
    const std::size_t length = decode_at(text, at, &c);
    if (ends_link(c)) break;
    at += length;
  }
  return at;
}

std::vector<std::string> scan(std::string_view text) {
  std::vector<std::string> links;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find("http", from);
    if (at == std::string_view::npos) break;
    const std::string_view rest = text.substr(at + 4);
    std::size_t body = 0;
    if (rest.starts_with("s://")) {
      body = at + 8;
    } else if (rest.starts_with("://")) {
      body = at + 7;
    } else {
      from = at + 1;
      continue;
    }
    // An empty body fails both alternatives: "http" is then followed by "s" or by "://"
    // with nothing linkable after it.
    const std::size_t end = body_end(text, body);
    if (end == body) {
      from = at + 1;
      continue;
    }
    links.emplace_back(text.substr(at, end - at));
    from = end;
  }
  return links;
}

}  // namespace

std::vector<std::string> extract_links(std::string_view text) {
  if (util::is_valid_utf8(text)) return scan(text);
  const std::string valid = util::decode_lossy(text);
  return scan(valid);
}

std::string read_clipboard(platform::ProcessRunner& processes) {
  const auto ran = processes.run(platform::clipboard_tool(), {});
  if (!ran || !ran->succeeded()) return {};
  return util::decode_lossy(ran->out);
}

}  // namespace sentrel::engine
