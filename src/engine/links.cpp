#include "engine/links.h"

#include <string.h>

#include <array>
#include <optional>

#include "platform/platform_constants.h"
#include "util/unicode.h"
#include "util/utf8.h"
#include "util/word_bytes.h"

namespace sentrel::engine {

namespace {

// Which ASCII characters end a link: white space, the apostrophe, the double quote,
// "<" and ">". Taken from the same White_Space test that longer characters use.
const std::array<bool, 128>& ascii_ends_link() {
  static const std::array<bool, 128> table = [] {
    std::array<bool, 128> ends{};
    for (char32_t c = 0; c < 128; ++c) ends[c] = util::is_white_space(c);
    for (const char c : {'\'', '"', '<', '>'}) ends[static_cast<std::size_t>(c)] = true;
    return ends;
  }();
  return table;
}

// Whether one of the eight bytes of `word` may end a link or start a longer character:
// never false when one does.
bool may_end_link(std::uint64_t word) {
  return util::any_byte_below(word, 0x21) || util::any_byte_above_ascii(word) ||
         util::any_byte_is(word, '\'') || util::any_byte_is(word, '"') ||
         util::any_byte_is(word, '<') || util::any_byte_is(word, '>');
}

// Where the link body starting at `start` ends (== start when it is empty), or nothing
// when the body reaches a byte that is not valid UTF-8.
std::optional<std::size_t> body_end(std::string_view text, std::size_t start,
                                    const std::array<bool, 128>& ends) {
  std::size_t at = start;
  std::size_t checked_until = start;  // bytes before this are taken one at a time
  while (at < text.size()) {
    // Eight bytes at a time while none of them can end the link or needs decoding.
    if (at >= checked_until) {
      if (text.size() - at >= sizeof(std::uint64_t) &&
          !may_end_link(util::load_word(text.data() + at))) {
        at += sizeof(std::uint64_t);
        continue;
      }
      checked_until = at + sizeof(std::uint64_t);
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (ends[byte]) break;
      ++at;
      continue;
    }
    char32_t c = 0;
    const int length = util::decode_sequence(text, at, &c);
    if (length < 0) return std::nullopt;
    if (util::is_white_space(c)) break;
    at += static_cast<std::size_t>(length);
  }
  return at;
}

// The links of `text`, or nothing when a link body holds bytes that are not valid UTF-8
// (the caller then scans the text with those bytes replaced). Invalid bytes elsewhere do
// not matter: they never stand for "http", for a character that ends a link, or for a
// part of a link, and replacing them moves no ASCII byte.
std::optional<std::vector<std::string>> scan(std::string_view text) {
  const std::array<bool, 128>& ends = ascii_ends_link();
  std::vector<std::string> links;
  const char* const begin = text.data();
  std::size_t from = 0;
  while (from < text.size()) {
    const void* found = memmem(begin + from, text.size() - from, "http", 4);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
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
    const std::optional<std::size_t> end = body_end(text, body, ends);
    if (!end) return std::nullopt;
    // An empty body fails both alternatives: "http" is then followed by "s" or by "://"
    // with nothing linkable after it.
    if (*end == body) {
      from = at + 1;
      continue;
    }
    links.emplace_back(text.substr(at, *end - at));
    from = *end;
  }
  return links;
}

}  // namespace

std::vector<std::string> extract_links(std::string_view text) {
  if (auto links = scan(text)) return std::move(*links);
  return std::move(*scan(util::decode_lossy(text)));
}

std::string read_clipboard(platform::ProcessRunner& processes) {
  const auto ran = processes.run(platform::clipboard_tool(), {});
  if (!ran || !ran->succeeded()) return {};
  return util::decode_lossy(ran->out);
}

}  // namespace sentrel::engine
