#pragma once

#include <string>
#include <string_view>

namespace sentrel::commands {

// The assistant's reply while nobody is signed in; shown and stored like an answer.
inline constexpr std::string_view kNotSignedInAnswer =
    "You're not connected yet. Open Settings → Account and sign in with your NORVA account — "
    "then I can answer questions, scan your screen, and check your network.";

// The sentence shown to the user for a failed chat request's error text (case-sensitive
// substring rules, first match wins).
[[nodiscard]] std::string friendly_chat_error(std::string_view error);

// The quick-ask panel's failure delta: a line feed, "[error] " and the raw error text.
[[nodiscard]] std::string quickask_error_delta(std::string_view error);

}  // namespace sentrel::commands
