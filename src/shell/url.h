#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace sentrel::lib {

// An absolute URL as the URL Standard's basic parser records it.
struct Url {
  std::string scheme;  // lower case
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised host; empty for an empty host
  std::optional<std::uint16_t> port;
  bool opaque_path = false;
  std::vector<std::string> path;  // segments; one element holding the opaque path
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // The URL Standard's serialisation ("href").
  [[nodiscard]] std::string serialize() const;
};

// Parses an absolute URL (no base URL) with the URL Standard's basic URL parser:
// leading and trailing C0 controls and spaces removed, tabs and newlines dropped, the
// scheme lower-cased, the authority split into user info, host and port (special
// schemes: domains through UTS #46 to ASCII, IPv4 numbers normalised; every scheme:
// bracketed IPv6 addresses compressed; the scheme's default port dropped), "." and ".."
// path segments resolved, and every byte outside each component's allowed set
// percent-encoded (upper-case hex; invalid UTF-8 reads as U+FFFD first).
//
// Not covered: Windows drive letters in file URLs (they stay ordinary segments) and the
// encoding override of queries (always UTF-8). Error: "invalid URL: " and the reason.
[[nodiscard]] Result<Url> parse_url(std::string_view input);

// parse_url followed by serialize().
[[nodiscard]] Result<std::string> normalize_url(std::string_view input);

}  // namespace sentrel::lib
