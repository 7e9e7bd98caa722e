#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/app_handle.h"
#include "platform/runtime.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// Turns protection on with the interval clamped to 2000..120000 ms, starts the protection
// loop unless one already runs, probes Screen Recording on the blocking pool and then
// announces the mode, a thought and the status, which `done` receives. Error:
// "lock: <cause>" when the counters' lock is poisoned (nothing changed then).
void start_protection(platform::AppHandle& app, std::uint64_t interval_ms,
                      platform::Completion<store::SentrelStatus> done);

// Turns protection off, ends a sleeping protection loop at once, and announces it.
// Error: "lock: <cause>" when the counters' lock is poisoned (the flag is cleared all the
// same).
[[nodiscard]] Result<store::SentrelStatus> stop_protection(platform::AppHandle& app);

// Pauses the checks for the duration clamped to one second .. seven days and announces
// it; answers the status, which the snooze does not change.
[[nodiscard]] store::SentrelStatus snooze(platform::AppHandle& app, std::uint64_t duration_ms);

// One manual check cycle on the blocking pool: the verdict, or the cycle's error text;
// "task failed: <cause>" when the job ends without a result.
void check_now(platform::AppHandle& app, platform::Completion<store::Verdict> done);

// As check_now, except that a failing cycle answers none.
void capture_once(platform::AppHandle& app,
                  platform::Completion<std::optional<store::Verdict>> done);

}  // namespace sentrel::commands
