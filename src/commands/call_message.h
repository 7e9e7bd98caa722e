#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tl/expected.hpp"

namespace sentrel::commands {

// Nesting far beyond what any command's arguments take. A deeper message is refused
// before it is parsed: copying or printing a parsed value recurses once per level, and a
// few tens of thousands of levels overflow a thread's stack.
inline constexpr std::size_t kMaxMessageDepth = 64;

// One message carrying a command call (the page bridge's, the harness's input line): the
// message parsed, and the text of its `args` member exactly as sent, which the settings
// reader needs in order to see a repeated key that parsing drops.
struct CallMessage {
  nlohmann::json fields;
  std::string args_text;  // "{}" when `args` is absent or null
};

// Why a message could not be read.
struct MessageFault {
  bool too_deep = false;  // nested deeper than kMaxMessageDepth
  std::string text;       // "nested deeper than 64 levels", or the parser's message
};

[[nodiscard]] tl::expected<CallMessage, MessageFault> read_call_message(std::string_view text);

}  // namespace sentrel::commands
