#pragma once

#include <string>
#include <string_view>

#include "util/result.h"

namespace sentrel::analyze {

// Exchanges a session token for a fresh one (POST "/api/extension/refresh" with "{}")
// and answers the new token exactly, an empty one included.
// Errors: "proxy_url not allowed", "refresh request failed: " + cause,
// "refresh failed: " + status, "read body: " + cause, "json: " + cause,
// "refresh returned no token".
[[nodiscard]] Result<std::string> refresh_token(std::string_view base, std::string_view token);

// The exposure catalog document as text, unparsed (GET "/api/sentrel/exposure-catalog";
// the token is sent only when it is not empty).
// Errors: "proxy_url not allowed", "catalog request failed: " + cause,
// "catalog fetch failed: " + status, "read body: " + cause.
[[nodiscard]] Result<std::string> fetch_exposure_catalog(std::string_view base,
                                                         std::string_view token);

}  // namespace sentrel::analyze

namespace sentrel::commands {

// Reports an alert as a false positive (POST "/api/extension/false-positive" with
// {"id": alert id}). Sends nothing for a refused base URL or an empty token; the answer
// and every failure are dropped without a trace. Runs on the blocking pool.
void report_false_positive_job(std::string_view base, std::string_view token,
                               std::string_view alert_id);

}  // namespace sentrel::commands
