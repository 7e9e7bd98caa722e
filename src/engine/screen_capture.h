#pragma once

#include <string>

#include "platform/process_runner.h"
#include "util/result.h"

namespace sentrel::screen_capture {

// The files written by the capture tools, in the user's private folder
// (platform::private_runtime_dir, made 0700 and checked before every capture, never a
// folder that others can write to); frames are removed as soon as they are read.
inline constexpr const char* kFrameName = "norva_sentrel_frame.png";
inline constexpr const char* kSmallFrameName = "norva_sentrel_frame_small.png";
inline constexpr const char* kProbeName = "norva_sentrel_probe.png";

// Captures and uses of these files are serialised inside the module: two checks running
// at once (the loop's and a manual one) never read each other's frame.

// One full-screen PNG taken with `screencapture` (possibly empty). The frame file is left
// for the caller. Errors: "screencapture failed: " + cause (the tool cannot start, or the
// private folder fails its check: then the tool is not run),
// "screencapture returned non-zero: " + its standard error unchanged,
// "failed to read screenshot: " + cause.
[[nodiscard]] Result<std::string> capture_screen(platform::ProcessRunner& processes);

// Whether a 2x2 probe shot succeeds with content; every problem, an unusable private
// folder included, reads as false. The probe file is deleted after every run in which the
// tool exited successfully.
[[nodiscard]] bool capture_available(platform::ProcessRunner& processes);

// A capture as "data:image/png;base64," + standard Base64, shrunk with `sips` to at most
// 1024 pixels on its longest side when `downscale` is set (a failing `sips` sends the full
// frame instead). Both frame files are removed on every path that reached the tools.
// Errors: those of capture_screen, "sips failed: " + cause, "failed to read downscaled
// frame: " + cause, "failed to read frame: " + cause, "captured frame is empty".
[[nodiscard]] Result<std::string> capture_screen_base64_dataurl(platform::ProcessRunner& processes,
                                                                bool downscale);

}  // namespace sentrel::screen_capture
