#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_handle.h"
#include "platform/runtime.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// Every command below that reads the store fails with "store unavailable" when none is
// registered, and otherwise with the store's own texts.

[[nodiscard]] Result<std::vector<store::ChatSession>> chat_sessions(platform::AppHandle& app);

// The id of a new session with an empty title.
[[nodiscard]] Result<std::string> chat_new(platform::AppHandle& app);

// The last 80 messages, oldest first, of the named session; without a name (or with an
// empty one) of the most recently updated session, created when there is none.
[[nodiscard]] Result<std::vector<store::ChatMessage>> chat_load(
    platform::AppHandle& app, const std::optional<std::string>& session_id);

// Empties the named session; without a name (or with an empty one) removes every
// session and message.
[[nodiscard]] Status chat_clear(platform::AppHandle& app,
                                const std::optional<std::string>& session_id);

// Removes the session and its messages (an empty id is passed on too).
[[nodiscard]] Status chat_delete(platform::AppHandle& app, const std::string& session_id);

// One chat message from the dashboard.
struct ChatRequest {
  std::string stream_id;
  nlohmann::json messages;
  std::optional<nlohmann::json> context;
  bool attach_screen = false;
  std::optional<std::string> session_id;
};

// Stores the user's message, then answers while signed out with the canned reply (two
// events, stored as the assistant's message), or starts the streamed answer on the
// blocking pool (after a fresh screen verdict for the context, when asked) and calls
// `done` without waiting for the answer. Error: only the store's, when no session can be
// chosen.
void chat_send(platform::AppHandle& app, ChatRequest request, platform::Completion<void> done);

// One quick-ask question: never stored; the answer streams from the blocking pool (after
// a fresh screen verdict for the context, when asked); then `done`. Never fails.
void quickask_ask(platform::AppHandle& app, const std::string& stream_id,
                  const std::string& question, bool attach_screen, platform::Completion<void> done);

// The chat context with a screen verdict added under "screen_verdict": an object keeps
// its other members; any other value (null included) becomes a new object.
[[nodiscard]] nlohmann::json with_screen_verdict(const std::optional<nlohmann::json>& context,
                                                 const store::Verdict& verdict);

}  // namespace sentrel::commands
