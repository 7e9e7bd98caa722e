#pragma once

#include <string>
#include <string_view>

#include "platform/app_handle.h"
#include "platform/runtime.h"
#include "util/result.h"

namespace sentrel::permissions {

// "granted" or "prompt" for "screen", "accessibility" or "notifications" (exact kinds);
// notifications always count as granted. Error: "unknown permission kind '<kind>'".
[[nodiscard]] Result<std::string> check_permission(platform::AppHandle& app, std::string_view kind);

// As check_permission, except that "screen" asks the system on the blocking pool; `done`
// receives the answer. Errors: "unknown permission kind '<kind>'",
// "request task failed: <cause>".
void request_permission(platform::AppHandle& app, std::string_view kind,
                        platform::Completion<std::string> done);

// The blocking job behind a "screen" request: whether screen capture is granted now.
[[nodiscard]] bool request_screen_capture_job(platform::Permissions& permissions);

// The System Settings link of a pane ("Privacy_ScreenCapture", "Privacy_Accessibility",
// "Notifications"), or empty for any other text.
[[nodiscard]] std::string_view settings_link(std::string_view pane);

// Starts `open` with the pane's link and does not wait for it.
// Errors: "unknown settings pane '<pane>'", "open settings: <cause>".
[[nodiscard]] Status open_system_settings(platform::ProcessRunner& runner, std::string_view pane);

// Asks the shell to replace the process with a fresh instance.
void relaunch(platform::AppHandle& app);

}  // namespace sentrel::permissions

namespace sentrel::commands {

// Hides the stop overlay when it exists. Error: "hide overlay: <cause>".
[[nodiscard]] Status dismiss_overlay(platform::AppHandle& app);

}  // namespace sentrel::commands
