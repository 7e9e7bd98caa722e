#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sentrel::lib {

// The prefix of every sign-in link (exact case).
inline constexpr std::string_view kSignInLinkPrefix = "norva-sentrel://";

// What a sign-in link carries; each value decoded.
struct SignInLink {
  std::string token;
  std::string email;
  std::string name;
};

// Reads one link: none when it is not a sign-in link (shorter than the prefix or not
// starting with it). Every repetition of the prefix at the start is removed; the query is
// the text after the first "?" up to the next "?"; its pieces are split at "&" and each
// at its first "="; keys are compared undecoded with "token", "email" and "name", a later
// piece replacing an earlier one. Values turn "+" into a blank, then each "%" with two
// hexadecimal digits into that byte (any other "%" stays), and the bytes are read as
// UTF-8 with U+FFFD for invalid sequences.
std::optional<SignInLink> parse_sign_in_link(std::string_view link);

// The value decoding of sign-in links, on its own.
std::string decode_link_value(std::string_view value);

}  // namespace sentrel::lib
