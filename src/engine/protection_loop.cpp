#include "engine/protection_loop.h"

#include <algorithm>
#include <optional>

#include "engine/app_state.h"
#include "engine/check_cycle.h"
#include "engine/protection_state.h"
#include "store/settings.h"
#include "util/clock.h"

namespace sentrel::engine {

namespace {

// What one pass reads under the screen_watch lock.
struct PassInputs {
  std::optional<std::uint64_t> snooze_until;
  bool protection_on = false;
  std::uint64_t interval_ms = 0;
  bool paused = false;
};

std::optional<PassInputs> read_pass_inputs(platform::AppHandle& app, AppState& state) {
  auto watch = state.screen_watch.lock();
  if (!watch) return std::nullopt;
  PassInputs inputs;
  // Lock order: screen_watch before snooze_until_ms. A poisoned snooze reads as none.
  if (auto snooze = state.snooze_until_ms.lock()) inputs.snooze_until = **snooze;
  inputs.protection_on = state.protection_on.load();
  inputs.interval_ms = std::max((*watch)->cycle_interval_ms, kIntervalFloorMs);
  inputs.paused = store::load_settings(app.keychain()).paused;
  return inputs;
}

void maybe_heartbeat(platform::AppHandle& app, AppState& state, std::uint64_t& last_heartbeat) {
  const std::uint64_t now = app.clock().unix_ms();
  if (util::saturating_sub(now, last_heartbeat) < kHeartbeatSpacingMs) return;
  std::uint64_t quiet = now;
  if (auto last_thought = state.last_thought_ms.lock())
    quiet = util::saturating_sub(now, **last_thought);
  if (quiet < kHeartbeatQuietMs) return;
  const HeartbeatLine& line = kHeartbeatLines[(now / kHeartbeatSpacingMs) % kHeartbeatLines.size()];
  emit_thought(app, line.icon, line.text, true);
  last_heartbeat = now;
}

}  // namespace

void launch_loop(platform::AppHandle& app) {
  const std::uint64_t generation = app.state()->loop_generation.fetch_add(1) + 1;
  app.runtime().spawn([&app, generation] { spawn_loop(app, generation); });
}

void spawn_loop(platform::AppHandle& app, std::uint64_t generation) {
  const std::shared_ptr<AppState> state = app.state();
  std::uint64_t last_heartbeat = 0;
  while (true) {
    const std::optional<PassInputs> inputs = read_pass_inputs(app, *state);
    if (!inputs) return;
    if (!inputs->protection_on || state->loop_generation.load() != generation) return;

    const std::chrono::milliseconds interval(inputs->interval_ms);
    if (inputs->snooze_until) {
      if (app.clock().unix_ms() < *inputs->snooze_until) {
        emit_state(app, ProtectionMode::Snoozed, std::string("snoozed"));
        app.clock().sleep_for(interval);
        continue;
      }
      if (auto snooze = state->snooze_until_ms.lock()) **snooze = std::nullopt;
      emit_state(app, ProtectionMode::Active);
      emit_thought(app, "shield", "Snooze ended \xe2\x80\x94 protection back on.", false);
    }

    if (!inputs->paused) {
      // A job that ends abnormally is ignored; the loop goes on.
      (void)platform::run_blocking(app.runtime(), [&app] { loop_check_job(app); });
    }
    maybe_heartbeat(app, *state, last_heartbeat);
    app.clock().sleep_for(interval);
  }
}

}  // namespace sentrel::engine
