#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime.h"
#include "store/records.h"
#include "util/poisonable.h"

namespace sentrel {

// The counters behind the status record.
struct ScreenWatchState {
  std::optional<std::uint64_t> started_at_ms;  // when protection was turned on
  std::uint64_t cycle_interval_ms = 8000;
  std::uint64_t frame_counter = 0;
  std::uint64_t alert_counter = 0;
};

namespace auth {
// Serialises token refreshes: the time (ms) of the latest successful refresh.
struct RefreshGuard {
  std::uint64_t last_refresh_ms = 0;
};
}  // namespace auth

// The shared protection state, one per process. Every member has its own lock.
// Lock order: screen_watch before badge_color, snooze_until_ms and the store;
// thought_ring before last_thought_ms; loop_sleep is taken alone. No lock is held across
// an event emission.
struct AppState {
  Poisonable<ScreenWatchState> screen_watch;
  Poisonable<std::string> badge_color{std::string("green")};
  Poisonable<std::deque<store::Thought>> thought_ring;
  Poisonable<std::uint64_t> last_thought_ms{0};
  Poisonable<std::optional<std::uint64_t>> snooze_until_ms;
  Poisonable<std::optional<std::uint64_t>> budget_reset_ms;
  Poisonable<auth::RefreshGuard> refresh_guard;
  std::atomic<bool> protection_on{false};
  // Generation of the protection loop that may run: each loop that sentrel_start spawns
  // takes a new number (under loop_sleep), and an older loop ends instead of sleeping
  // again, so a quick stop and start never leaves two loops running.
  std::atomic<std::uint64_t> loop_generation{0};
  // The timer of the protection loop's next pass, while it sleeps between passes: a stop
  // or a newer start cancels it, so the loop ends at once instead of at its next pass.
  Poisonable<std::shared_ptr<platform::Timer>> loop_sleep;
};

}  // namespace sentrel
