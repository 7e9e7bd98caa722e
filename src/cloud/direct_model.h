#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/records.h"
#include "util/result.h"

namespace sentrel::analyze {

// The fixed instruction sent with every frame to the direct model (1013 bytes, three
// lines): it asks for the verdict object that value_to_verdict reads.
extern const std::string_view kVerdictInstruction;

// The X-Title header value of requests to OpenRouter.
inline constexpr std::string_view kOpenRouterTitle = "NORVA Sentrel Desktop";

// The user's OpenRouter key: the key setting trimmed; else $OPENROUTER_API_KEY trimmed;
// else the first non-empty "OPENROUTER_API_KEY=" line of $HOME/.env.master, then of
// $HOME/quarrybend/.env (value trimmed, surrounding double then single quotes removed).
// None when no source gives one.
[[nodiscard]] std::optional<std::string> find_openrouter_key(std::string_view key_setting);

// The direct road: the model (the setting trimmed, or the default vision model when it
// is blank) and the key search above, then analyze_via_openrouter. Records no egress
// row; the caller does. Error: "No OpenRouter API key set. Add your key in Settings to
// turn on AI analysis." or any error of analyze_via_openrouter.
[[nodiscard]] Result<store::Verdict> analyze_frame(std::string_view frame_data_url,
                                                   std::string_view key_setting,
                                                   std::string_view vision_model_setting);

// One request to the OpenRouter chat-completions endpoint with the instruction and the
// frame; the verdict's model is `model`. Errors: "openrouter request failed: " + cause,
// "openrouter error " + status + ": " + first 200 characters of the body,
// "read or body: " + cause, "or json: " + cause, "openrouter returned no content",
// "could not parse verdict JSON: " + first 200 characters.
[[nodiscard]] Result<store::Verdict> analyze_via_openrouter(std::string_view key,
                                                            std::string_view model,
                                                            std::string_view frame_data_url);

}  // namespace sentrel::analyze
