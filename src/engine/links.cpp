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

// Where the link whose "://" stands at `colon` starts: at "https" or "http" right before
// it, not before `from`; nothing when neither stands there.
std::optional<std::size_t> scheme_start(std::string_view text, std::size_t colon,
                                        std::size_t from) {
  const auto scheme_before = [&](std::string_view scheme) {
    return colon >= from + scheme.size() &&
           text.compare(colon - scheme.size(), scheme.size(), scheme) == 0;
  };
  if (scheme_before("https")) return colon - 5;
  if (scheme_before("http")) return colon - 4;
  return std::nullopt;
}

// The links of `text`, or nothing when a link body holds bytes that are not valid UTF-8
// (the caller then scans the text with those bytes replaced). Invalid bytes elsewhere do
// not matter: they never stand for a scheme, for a character that ends a link, or for a
// part of a link, and replacing them moves no ASCII byte.
//
// Links are found by their colon, the rarest byte of a link's start in ordinary text, and
// the scheme before it: the leftmost link found so starts where the pattern's leftmost
// match starts. A scheme without a body ("https://" at the end or before a stop) is no
// link, and the search goes on after its colon.
std::optional<std::vector<std::string>> scan(std::string_view text) {
  const std::array<bool, 128>& ends = ascii_ends_link();
  std::vector<std::string> links;
  const char* const begin = text.data();
  std::size_t from = 0;  // where the previous link ended
  std::size_t search = 0;
  while (search < text.size()) {
    const void* found = memchr(begin + search, ':', text.size() - search);
    if (found == nullptr) break;
    const auto colon = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
    search = colon + 1;
    if (text.compare(colon, 3, "://") != 0) continue;
    const std::optional<std::size_t> start = scheme_start(text, colon, from);
    if (!start) continue;
    const std::size_t body = colon + 3;
    const std::optional<std::size_t> end = body_end(text, body, ends);
    if (!end) return std::nullopt;
    if (*end == body) continue;
    links.emplace_back(text.substr(*start, *end - *start));
    from = search = *end;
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
