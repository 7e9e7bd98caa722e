#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_handle.h"
#include "store/records.h"

namespace sentrel {
struct AppState;
}

namespace sentrel::engine {

// The protection modes announced to the pages with "sentrel:state".
enum class ProtectionMode { Off, Active, LocalOnly, Blind, Snoozed };

// "off", "active", "local_only", "blind" or "snoozed".
[[nodiscard]] std::string_view mode_text(ProtectionMode mode);

// The "sentrel:state" payload: {"mode":...,"reason":text or null}, keys in that order.
[[nodiscard]] std::string protection_state_json(ProtectionMode mode,
                                                const std::optional<std::string>& reason);

// Announces the mode (and optional reason) to every window as "sentrel:state".
void emit_state(platform::AppHandle& app, ProtectionMode mode,
                const std::optional<std::string>& reason = std::nullopt);

// Adds one thought to the trail (at most 60, newest last), remembers its time as the
// latest real thought unless it is a heartbeat, and emits it as "sentrel:thought". A
// poisoned trail lock skips the bookkeeping; the thought is still emitted.
void emit_thought(platform::AppHandle& app, std::string_view icon, std::string_view text,
                  bool heartbeat);

// A copy of the trail, oldest first; empty when its lock is poisoned.
[[nodiscard]] std::vector<store::Thought> recent_thoughts(AppState& state);

}  // namespace sentrel::engine
