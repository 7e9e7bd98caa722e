#pragma once

#include <string_view>

#include "platform/app_handle.h"
#include "platform/keychain.h"
#include "store/records.h"

namespace sentrel {
struct AppState;
}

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

}  // namespace sentrel::engine
