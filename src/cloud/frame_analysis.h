#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/app_handle.h"
#include "store/records.h"

namespace sentrel::analyze {

// The service answered 401: the token needs a refresh.
struct Unauthorized {};
// The service answered 429: the scan budget is used up until `reset_ms` (ms since the
// epoch), or for an unknown time when none.
struct RateLimited {
  std::optional<std::uint64_t> reset_ms;
};
// Anything else that did not give a verdict; `error` is the text for the cycle.
struct Failed {
  std::string error;
};

// The result of one frame sent to the analysis service.
using AnalyzeOutcome = std::variant<store::Verdict, Unauthorized, RateLimited, Failed>;

// The service road: POSTs {"context":{"active_app"},"persona","screenshot"} to
// "/api/sentrel/analyze" with the token and classifies the answer. Once the request has
// been sent (whatever came of it) one egress row is recorded through `app`: the URL,
// the body's length and the default vision model, which is also the verdict's model.
// Failed texts: "proxy_url not allowed: <base> (must be <domain>)",
// "proxy request failed: " + cause, "proxy error " + status + ": " + the first 200
// characters of the body, "read body: " + cause, "could not parse verdict JSON: ...".
[[nodiscard]] AnalyzeOutcome analyze_via_proxy_typed(platform::AppHandle& app,
                                                     std::string_view base, std::string_view token,
                                                     std::string_view frame_data_url,
                                                     std::string_view persona,
                                                     std::string_view app_name);

}  // namespace sentrel::analyze
