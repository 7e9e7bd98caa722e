#pragma once

#include <array>
#include <chrono>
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
// loop generation (so an older loop that has not yet noticed a quick stop and start ends
// at its next pass instead of running beside the new one) and starts spawn_loop for it
// as a detached task on the application's runtime.
void launch_loop(platform::AppHandle& app);

// The protection loop of `generation`: one pass at once and then one per interval (at
// least 1000 ms, slept after each check): honours and ends the snooze, runs an automatic
// check on the blocking pool unless the settings say paused, and adds an idle heartbeat
// thought when nothing was said for a while. Returns at the first pass that finds
// protection off or a newer loop generation, or when screen_watch is poisoned.
void spawn_loop(platform::AppHandle& app, std::uint64_t generation);

}  // namespace sentrel::engine
