#pragma once

#include <cstdint>
#include <string_view>

#include "engine/app_state.h"
#include "platform/app_handle.h"
#include "platform/keychain.h"
#include "store/records.h"

namespace sentrel::commands {

// The status record: active from protection_on, the interval, counters and start time
// from screen_watch, the badge colour and signed_in when the keychain holds a token (no
// check with the service). A poisoned screen_watch gives inactive, 8000 ms, zero
// counters and no start time; a poisoned badge lock gives "green". Never fails.
[[nodiscard]] store::SentrelStatus build_status(AppState& state, platform::Keychain& keychain);

}  // namespace sentrel::commands

namespace sentrel::engine {

// Recomputes the badge from a verdict text ("suspicious" amber, "danger" red, anything
// else amber while protection is on and green while it is off) and emits the status as
// "sentrel:status". A poisoned badge lock keeps the old colour; the status still goes out.
void update_badge(platform::AppHandle& app, std::string_view verdict);

// Adds one to a counter behind the status (frames or alerts), stopping at the largest
// value. A poisoned counters' lock skips the count.
void count_one(AppState& state, std::uint64_t ScreenWatchState::*counter);

}  // namespace sentrel::engine
