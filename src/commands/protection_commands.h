#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/app_handle.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// Turns protection on with the interval clamped to 2000..120000 ms, starts the protection
// loop unless one already runs, probes Screen Recording and announces the mode, a thought
// and the status. Error: "lock: <cause>" when the counters' lock is poisoned (nothing
// changed then).
[[nodiscard]] Result<store::SentrelStatus> start_protection(platform::AppHandle& app,
                                                            std::uint64_t interval_ms);

// Turns protection off and announces it. Error: "lock: <cause>" when the counters' lock is
// poisoned (the flag is cleared all the same).
[[nodiscard]] Result<store::SentrelStatus> stop_protection(platform::AppHandle& app);

// Pauses the checks for the duration clamped to one second .. seven days and announces
// it; answers the status, which the snooze does not change.
[[nodiscard]] store::SentrelStatus snooze(platform::AppHandle& app, std::uint64_t duration_ms);

// One manual check cycle on the blocking pool: the verdict, or the cycle's error text;
// "task failed: <cause>" when the job ends without a result.
[[nodiscard]] Result<store::Verdict> check_now(platform::AppHandle& app);

// As check_now, except that a failing cycle answers none.
[[nodiscard]] Result<std::optional<store::Verdict>> capture_once(platform::AppHandle& app);

}  // namespace sentrel::commands
