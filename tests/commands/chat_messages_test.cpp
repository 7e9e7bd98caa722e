#include "commands/chat_messages.h"

#include <gtest/gtest.h>

#include "cloud/chat_stream.h"

namespace sentrel {
namespace {

constexpr const char* kExpired =
    "Your session expired — sign in again from Settings → Account to keep chatting.";
constexpr const char* kLimit =
    "You've hit this hour's chat limit. Give it a few minutes and try again.";
constexpr const char* kOffline =
    "I can't reach NORVA right now — check your internet connection and try again.";

TEST(FriendlyChatError, FirstMatchingRuleWins) {
  const std::pair<std::string, std::string> cases[] = {
      {"chat error 401: denied", kExpired},
      {"unauthorized", kExpired},
      {"sign in to use chat", kExpired},
      {"chat error 401: then 429", kExpired},
      {"chat rate-limited (reset Some(1700000000000))", kLimit},
      {"chat error 429: slow down", kLimit},
      {"chat request failed: could not resolve host", kOffline},
      {"Network is unreachable", kOffline},
      {"operation timed out", kOffline},
      {"network down", "Something went wrong on my end: network down"},
      {"Unauthorized", "Something went wrong on my end: Unauthorized"},
      {"proxy_url not allowed", "Something went wrong on my end: proxy_url not allowed"},
      {"", "Something went wrong on my end: "},
  };
  for (const auto& [error, sentence] : cases) {
    EXPECT_EQ(commands::friendly_chat_error(error), sentence) << error;
  }
}

TEST(ChatMessages, PayloadsHaveSortedKeysAndTheQuickAskDeltaALeadingLineFeed) {
  EXPECT_EQ(analyze::chat_delta_payload("a \"b\"\n", "s-1"),
            R"({"delta":"a \"b\"\n","stream_id":"s-1"})");
  EXPECT_EQ(analyze::chat_done_payload("local", "s-1"), R"({"model":"local","stream_id":"s-1"})");
  EXPECT_EQ(commands::quickask_error_delta("sign in to use chat"), "\n[error] sign in to use chat");
}

}  // namespace
}  // namespace sentrel
