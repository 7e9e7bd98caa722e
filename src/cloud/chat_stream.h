#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_handle.h"
#include "util/result.h"

namespace sentrel::analyze {

// The delta sent to the pages when the service answers 429 (U+2014 dash, 52 bytes).
inline constexpr std::string_view kRateLimitNotice =
    "[rate limit] scan budget used \xe2\x80\x94 try again shortly.";

// Event payloads of a streamed answer, keys in sorted order.
[[nodiscard]] std::string chat_delta_payload(std::string_view delta, std::string_view stream_id);
[[nodiscard]] std::string chat_done_payload(std::string_view model, std::string_view stream_id);

// Asks the service's analyst (POST "/api/extension/chat?stream=1") and streams the
// answer: every piece of text is emitted through `app` at once as "sentrel:chat-delta"
// {"delta","stream_id"}, the end as "sentrel:chat-done" {"model","stream_id"} with the
// x-model header's value ("sonnet" without one). Answers the whole text; a connection
// that breaks mid-answer ends it like the end of the body. An egress row (model "chat")
// is recorded before sending. `messages` is sent unchanged, a missing context as null.
// Errors (no done event): "proxy_url not allowed" and "sign in to use chat" (nothing
// sent, recorded or emitted), "chat request failed: " + cause,
// "chat rate-limited (reset Some(<ms>))" or "(reset None)" after the rate-limit notice
// delta, "chat error " + status + ": " + the first 200 characters of the body.
[[nodiscard]] Result<std::string> chat_stream(platform::AppHandle& app, std::string_view base,
                                              std::string_view token, std::string_view stream_id,
                                              const nlohmann::json& messages,
                                              const std::optional<nlohmann::json>& context);

}  // namespace sentrel::analyze
