#include "commands/protection_commands.h"

#include <algorithm>

#include "commands/handler_support.h"
#include "commands/machine_check.h"
#include "engine/app_state.h"
#include "engine/check_cycle.h"
#include "engine/protection_loop.h"
#include "engine/protection_state.h"
#include "engine/screen_capture.h"
#include "engine/status.h"
#include "util/clock.h"

namespace sentrel::commands {

namespace {

constexpr std::uint64_t kMinSnoozeMs = 1000;
constexpr std::uint64_t kMaxSnoozeMs = 604'800'000;

void set_badge(AppState& state, const char* colour) {
  // A poisoned badge lock is not an error: the colour simply stays.
  if (auto badge = state.badge_color.lock()) **badge = colour;
}

}  // namespace

void start_protection(platform::AppHandle& app, std::uint64_t interval_ms,
                      platform::Completion<store::SentrelStatus> done) {
  const auto state = app.state();
  {
    auto watch = state->screen_watch.lock();
    if (!watch) return done(fail("lock: " + watch.error()));
    (*watch)->cycle_interval_ms = clamp_interval_ms(interval_ms);
    (*watch)->started_at_ms = unix_ms(app.clock());
  }
  // The exchange lets only the start that turned the flag on spawn a loop.
  if (!state->protection_on.exchange(true)) engine::launch_loop(app);
  set_badge(*state, "amber");

  // The probe runs a system tool: it waits on the blocking pool, not on this task.
  platform::run_blocking(
      app.runtime(), [&app] { return screen_capture::capture_available(app.processes()); },
      [&app, done = std::move(done)](Result<bool> probed) {
        // A probe job that ends abnormally counts as a failed probe.
        if (probed.value_or(false)) {
          engine::emit_state(app, engine::ProtectionMode::Active);
          engine::emit_thought(app, "shield", "Protection on — watching your screen and network.",
                               false);
        } else {
          engine::emit_state(app, engine::ProtectionMode::Blind,
                             "Screen Recording permission unavailable");
          engine::emit_thought(
              app, "warn",
              "Protection on, but I can't see the screen yet — grant Screen Recording.", false);
        }
        done(emit_status(app));
      });
}

Result<store::SentrelStatus> stop_protection(platform::AppHandle& app) {
  const auto state = app.state();
  state->protection_on.store(false);
  engine::end_loop(app);
  {
    auto watch = state->screen_watch.lock();
    if (!watch) return fail("lock: " + watch.error());
    (*watch)->started_at_ms.reset();
  }
  set_badge(*state, "green");
  engine::emit_state(app, engine::ProtectionMode::Off);
  engine::emit_thought(app, "shield", "Protection turned off.", false);
  return emit_status(app);
}

store::SentrelStatus snooze(platform::AppHandle& app, std::uint64_t duration_ms) {
  const auto state = app.state();
  const std::uint64_t now = unix_ms(app.clock());
  const std::uint64_t duration = std::clamp(duration_ms, kMinSnoozeMs, kMaxSnoozeMs);
  if (auto until = state->snooze_until_ms.lock()) **until = util::saturating_add(now, duration);
  engine::emit_state(app, engine::ProtectionMode::Snoozed, "snoozed");
  engine::emit_thought(app, "shield", "Snoozed — protection paused for a bit.", false);
  return build_status(*app.state(), app.keychain());
}

void check_now(platform::AppHandle& app, platform::Completion<store::Verdict> done) {
  run_fallible_task(
      app, [&app] { return manual_check_job(app); }, std::move(done));
}

void capture_once(platform::AppHandle& app,
                  platform::Completion<std::optional<store::Verdict>> done) {
  run_manual_check(app, [done = std::move(done)](Result<Result<store::Verdict>> cycle) {
    if (!cycle) return done(fail(cycle.error()));
    if (!*cycle) return done(std::optional<store::Verdict>());
    done(std::optional<store::Verdict>(std::move(**cycle)));
  });
}

}  // namespace sentrel::commands
