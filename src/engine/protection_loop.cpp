#include "engine/protection_loop.h"

#include <algorithm>
#include <chrono>
#include <memory>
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

// One loop: what it keeps from pass to pass. Passes follow one another through timers
// and continuations, never overlapping.
struct LoopRun {
  LoopRun(platform::AppHandle& handle, std::uint64_t loop_generation)
      : app(handle), state(handle.state()), generation(loop_generation) {}
  platform::AppHandle& app;
  std::shared_ptr<AppState> state;
  std::uint64_t generation;
  std::uint64_t last_heartbeat = 0;
};
using Run = std::shared_ptr<LoopRun>;

void pass(const Run& run);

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

bool is_current(const LoopRun& run) {
  return run.state->protection_on.load() && run.state->loop_generation.load() == run.generation;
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

// Sets the timer of the next pass, unless protection is off or a newer loop runs: then
// the loop ends here. Decided under loop_sleep, which a stop and a start take as well,
// so a stop either finds this timer to cancel or this finds the flag cleared. With that
// lock poisoned the timer is set all the same; the next pass then ends the loop.
void sleep_then_pass(const Run& run, std::chrono::milliseconds interval) {
  auto slot = run->state->loop_sleep.lock();
  if (!is_current(*run)) return;
  auto timer = run->app.runtime().start_timer(interval, [run] { pass(run); });
  if (slot) **slot = std::move(timer);
}

void after_check(const Run& run, std::chrono::milliseconds interval) {
  maybe_heartbeat(run->app, *run->state, run->last_heartbeat);
  sleep_then_pass(run, interval);
}

void pass(const Run& run) {
  platform::AppHandle& app = run->app;
  AppState& state = *run->state;
  const std::optional<PassInputs> inputs = read_pass_inputs(app, state);
  if (!inputs) return;
  if (!inputs->protection_on || state.loop_generation.load() != run->generation) return;

  const std::chrono::milliseconds interval(inputs->interval_ms);
  if (inputs->snooze_until) {
    if (app.clock().unix_ms() < *inputs->snooze_until) {
      emit_state(app, ProtectionMode::Snoozed, std::string("snoozed"));
      sleep_then_pass(run, interval);
      return;
    }
    if (auto snooze = state.snooze_until_ms.lock()) **snooze = std::nullopt;
    emit_state(app, ProtectionMode::Active);
    emit_thought(app, "shield", "Snooze ended \xe2\x80\x94 protection back on.", false);
  }

  if (inputs->paused) {
    after_check(run, interval);
    return;
  }
  // A job that ends abnormally is ignored; the loop goes on.
  platform::run_blocking(
      app.runtime(), [&app] { loop_check_job(app); },
      [run, interval](const Status& /*ended*/) { after_check(run, interval); });
}

using SleepSlot = Result<Poisonable<std::shared_ptr<platform::Timer>>::Guard>;

// Cancels the sleep in the slot and puts `next` there. With the lock poisoned nothing is
// cancelled: a loop that sleeps then ends at its next pass.
void replace_sleep(SleepSlot& slot, std::shared_ptr<platform::Timer> next) {
  if (!slot) return;
  if (**slot) (**slot)->cancel();
  **slot = std::move(next);
}

}  // namespace

void launch_loop(platform::AppHandle& app) {
  const std::shared_ptr<AppState> state = app.state();
  // The generation is taken under loop_sleep, so an older loop about to sleep either
  // sees it or has set the timer that is cancelled here.
  SleepSlot slot = state->loop_sleep.lock();
  const std::uint64_t generation = state->loop_generation.fetch_add(1) + 1;
  // The first pass is the new loop's first sleep, of no length: a stop that comes before
  // it cancels it like any later one.
  replace_sleep(slot, app.runtime().start_timer(std::chrono::milliseconds(0), [&app, generation] {
    spawn_loop(app, generation);
  }));
}

void end_loop(platform::AppHandle& app) {
  SleepSlot slot = app.state()->loop_sleep.lock();
  replace_sleep(slot, nullptr);
}

void spawn_loop(platform::AppHandle& app, std::uint64_t generation) {
  pass(std::make_shared<LoopRun>(app, generation));
}

}  // namespace sentrel::engine
