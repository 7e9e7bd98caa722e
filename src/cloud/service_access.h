#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/http_client.h"
#include "util/clock.h"
#include "util/result.h"

namespace sentrel::auth {

// Whether a service base URL may be used: "https://" (lower case) followed by an
// authority without a user part whose host, lower-cased, is the service domain or one
// of its subdomains; a port is allowed. White space around the URL is ignored here.
[[nodiscard]] bool is_allowed_proxy(std::string_view url);

// Now in milliseconds since the Unix epoch; 0 while the clock stands before it.
[[nodiscard]] inline std::uint64_t unix_ms() {
  return util::unix_ms();
}

// The moment (ms since the epoch) at which the scan budget of a 429 answer comes back,
// from its body's "resetAt"/"reset_at" (seconds or milliseconds, as a number, a digit
// string or an RFC 3339 text) or else "retryAfter"/"retry_after" (seconds from now);
// none when the body carries no usable value.
[[nodiscard]] std::optional<std::uint64_t> parse_reset_at(std::string_view body);

}  // namespace sentrel::auth

namespace sentrel::analyze {

// The request URL: the base exactly as given with every trailing "/" removed, then the
// path. Callers check the base with auth::is_allowed_proxy first.
[[nodiscard]] std::string service_url(std::string_view base, std::string_view path);

// A request of `method` to the service URL of `base` and `path` (as service_url builds
// it) that follows a redirect only to an address the allowed-host rule accepts: its body
// and the question it carries are for the service alone.
[[nodiscard]] http::Request service_request(std::string method, std::string_view base,
                                            std::string_view path);

// The Authorization header value for a bearer token.
[[nodiscard]] std::string bearer(std::string_view token);

// Parses JSON text. Error: the parser's message, which names the place of the fault but
// never repeats the input (a body may carry a token).
[[nodiscard]] Result<nlohmann::json> parse_json(std::string_view text);

}  // namespace sentrel::analyze
