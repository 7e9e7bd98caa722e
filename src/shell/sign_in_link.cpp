#include "shell/sign_in_link.h"

#include "util/utf8.h"

namespace sentrel::lib {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decode_link_value(std::string_view value) {
  std::string bytes;
  bytes.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 &&
               hex_digit(value[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return util::decode_lossy(bytes);
}

std::optional<SignInLink> parse_sign_in_link(std::string_view link) {
  if (link.size() < kSignInLinkPrefix.size() ||
      link.substr(0, kSignInLinkPrefix.size()) != kSignInLinkPrefix) {
    return std::nullopt;
  }
  while (link.substr(0, kSignInLinkPrefix.size()) == kSignInLinkPrefix) {
    link.remove_prefix(kSignInLinkPrefix.size());
  }
  std::string_view query;
  if (const std::size_t question = link.find('?'); question != std::string_view::npos) {
    query = link.substr(question + 1);
    if (const std::size_t next = query.find('?'); next != std::string_view::npos) {
      query = query.substr(0, next);
    }
  }
  SignInLink parsed;
  if (query.empty()) return parsed;
  std::size_t start = 0;
  while (true) {
    const std::size_t amp = query.find('&', start);
    const std::string_view piece = query.substr(start, amp - start);
    const std::size_t equals = piece.find('=');
    const std::string_view key = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    if (key == "token") parsed.token = decode_link_value(value);
    if (key == "email") parsed.email = decode_link_value(value);
    if (key == "name") parsed.name = decode_link_value(value);
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return parsed;
}

}  // namespace sentrel::lib
