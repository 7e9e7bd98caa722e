#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/app_handle.h"

namespace sentrel::engine {

inline constexpr std::uint64_t kIntervalFloorMs = 1000;
inline constexpr std::uint64_t kHeartbeatSpacingMs = 4000;
inline constexpr std::uint64_t kHeartbeatQuietMs = 1500;

struct HeartbeatLine {
  std::string_view icon;
  std::string_view text;
};

// The idle lines of the thought trail, chosen by the clock: index = (ms / 4000) % 6.
inline constexpr std::array<HeartbeatLine, 6> kHeartbeatLines = {{
    {"eye", "Watching your screen for anything off."},
    {"shield", "Keeping the perimeter quiet."},
    {"network", "Listening for new devices on your network."},
    {"ok", "All clear so far."},
    {"info", "Local checks running, nothing to report."},
    {"eye", "Scanning the foreground for lookalike sites."},
}};

// What sentrel_start calls when it turns protection_on from clear to set: takes a new
// loop generation, cancels the sleep of an older loop (which therefore ends at once; one
// in the middle of a check ends as soon as the check is done) and starts spawn_loop for
// the new generation at once, on the application's runtime.
void launch_loop(platform::AppHandle& app);

// What sentrel_stop calls after clearing protection_on: a loop that sleeps between passes
// ends at once; one in the middle of a check ends as soon as the check is done.
void end_loop(platform::AppHandle& app);

// The protection loop of `generation`, started with its first pass on the calling
// thread: every pass honours and ends the snooze, runs an automatic check on the
// blocking pool unless the settings say paused, adds an idle heartbeat thought when
// nothing was said for a while, and sets a timer for the next pass one interval (at
// least 1000 ms) after the check. No thread waits for the check or the interval. The
// loop ends at the first pass, or instead of the next sleep, that finds protection off
// or a newer loop generation, and when screen_watch is poisoned.
void spawn_loop(platform::AppHandle& app, std::uint64_t generation);

}  // namespace sentrel::engine
