#include "commands/call_message.h"

#include "util/json_text.h"

namespace sentrel::commands {

tl::expected<CallMessage, MessageFault> read_call_message(std::string_view text) {
  if (json::nests_deeper_than(text, kMaxMessageDepth)) {
    return tl::unexpected(
        MessageFault{true, "nested deeper than " + std::to_string(kMaxMessageDepth) + " levels"});
  }
  CallMessage message;
  try {
    message.fields = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return tl::unexpected(MessageFault{false, error.what()});
  }
  const auto args = json::member_text(text, "args");
  message.args_text = args && *args != "null" ? std::string(*args) : std::string("{}");
  return message;
}

}  // namespace sentrel::commands
