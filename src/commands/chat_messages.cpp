#include "commands/chat_messages.h"

#include <initializer_list>

namespace sentrel::commands {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
  for (const auto needle : needles) {
    if (text.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string friendly_chat_error(std::string_view error) {
  if (contains_any(error, {"401", "unauthorized", "sign in"})) {
    return "Your session expired — sign in again from Settings → Account to keep chatting.";
  }
  if (contains_any(error, {"rate-limited", "429"})) {
    return "You've hit this hour's chat limit. Give it a few minutes and try again.";
  }
  if (contains_any(error, {"request failed", "Network", "timed out"})) {
    return "I can't reach NORVA right now — check your internet connection and try again.";
  }
  return "Something went wrong on my end: " + std::string(error);
}

std::string quickask_error_delta(std::string_view error) {
  return "\n[error] " + std::string(error);
}

}  // namespace sentrel::commands
