#include "engine/status.h"

#include "cloud/account.h"
#include "engine/app_state.h"
#include "util/clock.h"

namespace sentrel::commands {

namespace {

std::string badge_or_green(AppState& state) {
  auto badge = state.badge_color.lock();
  return badge ? **badge : std::string("green");
}

}  // namespace

store::SentrelStatus build_status(AppState& state, platform::Keychain& keychain) {
  store::SentrelStatus status;
  auto watch = state.screen_watch.lock();
  if (!watch) {
    // Inactive, 8000 ms, zero counters, no start time; badge and sign-in as usual.
    status.badge = badge_or_green(state);
    status.signed_in = !auth::load_auth(keychain).token.empty();
    return status;
  }
  // Lock order: screen_watch before badge_color; the keychain read takes no AppState lock.
  status.badge = badge_or_green(state);
  status.signed_in = !auth::load_auth(keychain).token.empty();
  status.active = state.protection_on.load();
  status.interval_ms = (*watch)->cycle_interval_ms;
  status.frames_captured = (*watch)->frame_counter;
  status.alerts_count = (*watch)->alert_counter;
  status.started_at = (*watch)->started_at_ms;
  return status;
}

}  // namespace sentrel::commands

namespace sentrel::engine {

void update_badge(platform::AppHandle& app, std::string_view verdict) {
  const std::shared_ptr<AppState> state = app.state();
  std::string colour;
  if (verdict == "suspicious") {
    colour = "amber";
  } else if (verdict == "danger") {
    colour = "red";
  } else {
    colour = state->protection_on.load() ? "amber" : "green";
  }
  if (auto badge = state->badge_color.lock()) **badge = std::move(colour);
  const store::SentrelStatus status = commands::build_status(*state, app.keychain());
  app.emit("sentrel:status", store::to_json(status));
}

void count_one(AppState& state, std::uint64_t ScreenWatchState::*counter) {
  if (auto watch = state.screen_watch.lock()) {
    (**watch).*counter = util::saturating_add((**watch).*counter, 1);
  }
}

}  // namespace sentrel::engine
