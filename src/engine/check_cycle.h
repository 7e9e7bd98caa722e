#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/app_handle.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::engine {

// Triggers of a check: the protection loop's, and the user's (commands, tray, shortcut).
inline constexpr std::string_view kTriggerAuto = "auto";
inline constexpr std::string_view kTriggerManual = "manual";

// Time-out of the connectivity probe, a HEAD request to the service's own site.
inline constexpr std::chrono::milliseconds kProbeTimeout{1500};

// One check of what the user sees: permission probe, context (frontmost application and
// clipboard links), sensitive-surface suppression, local screening, then a canned local
// "safe" verdict or a frame sent to the analysis service (with the account's token) or,
// for a manual check without one, to the direct model. Runs on the blocking pool and
// blocks there. Errors: "Screen Recording permission unavailable", the capture errors,
// the service's and the direct model's error texts, "auth refresh failed".
[[nodiscard]] Result<store::Verdict> run_cycle(platform::AppHandle& app, std::string_view trigger);

// The account's fresh token after a 401: asks the service at most once per 3000 ms
// (serialised by the RefreshGuard) and stores the new token with the account's e-mail and
// name; within the window it answers the token that the last refresh stored.
// Errors: "refresh lock: " + cause, the refresh request's errors, the keychain write
// errors, "no token after refresh".
[[nodiscard]] Result<std::string> attempt_refresh(platform::AppHandle& app, std::string_view base,
                                                  std::string_view token);

// Signs the user out after a refresh that did not help: removes the three account items,
// emits "sentrel:auth-changed" (signed out), announces "local_only" with "signed out"
// and adds a warning thought.
void degrade_signed_out(platform::AppHandle& app);

// The system clock in ms since the epoch, 0 before it (the same as auth::unix_ms). The
// engine's own operations read app.clock() instead, so that tests can drive time.
[[nodiscard]] std::uint64_t unix_ms();

// The protection loop's blocking job: an automatic check whose verdict is dropped (its
// events are out already) and whose error goes to standard error as
// "sentrel: cycle error: " + text.
void loop_check_job(platform::AppHandle& app);

}  // namespace sentrel::engine

namespace sentrel::commands {

// The blocking job of the commands that check on demand: one manual check.
[[nodiscard]] Result<store::Verdict> manual_check_job(platform::AppHandle& app);

}  // namespace sentrel::commands

namespace sentrel {

// The blocking job of the tray item and the check shortcut: one manual check whose
// verdict is emitted once more as "sentrel:verdict"; an error is dropped.
void tray_check_job(platform::AppHandle& app);

}  // namespace sentrel
