#include "commands/permission_commands.h"

#include "platform/runtime.h"

namespace sentrel::permissions {

namespace {

std::string answer(bool granted) {
  return granted ? "granted" : "prompt";
}

tl::unexpected<std::string> unknown_kind(std::string_view kind) {
  return fail("unknown permission kind '" + std::string(kind) + "'");
}

}  // namespace

Result<std::string> check_permission(platform::AppHandle& app, std::string_view kind) {
  if (kind == "screen") return answer(app.permissions().screen_capture_granted());
  if (kind == "accessibility") return answer(app.permissions().accessibility_trusted());
  // The notification service is registered at every start-up; nothing to ask.
  if (kind == "notifications") return answer(true);
  return unknown_kind(kind);
}

bool request_screen_capture_job(platform::Permissions& permissions) {
  return permissions.request_screen_capture();
}

void request_permission(platform::AppHandle& app, std::string_view kind,
                        platform::Completion<std::string> done) {
  if (kind == "screen") {
    platform::Permissions& permissions = app.permissions();
    platform::run_blocking(
        app.runtime(), [&permissions] { return request_screen_capture_job(permissions); },
        [done = std::move(done)](Result<bool> granted) {
          if (!granted) return done(fail("request task failed: " + granted.error()));
          done(answer(*granted));
        });
    return;
  }
  // Accessibility cannot be asked for without a system dialog; the page opens the pane.
  if (kind == "accessibility") return done(answer(app.permissions().accessibility_trusted()));
  if (kind == "notifications") return done(answer(true));
  done(unknown_kind(kind));
}

std::string_view settings_link(std::string_view pane) {
  if (pane == "Privacy_ScreenCapture") {
    return "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
  }
  if (pane == "Privacy_Accessibility") {
    return "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
  }
  if (pane == "Notifications") {
    return "x-apple.systempreferences:com.apple.Notifications-Settings.extension";
  }
  return {};
}

Status open_system_settings(platform::ProcessRunner& runner, std::string_view pane) {
  const std::string_view link = settings_link(pane);
  if (link.empty()) return fail("unknown settings pane '" + std::string(pane) + "'");
  auto started = runner.spawn_detached("open", {std::string(link)});
  if (!started) return fail("open settings: " + started.error());
  return ok();
}

void relaunch(platform::AppHandle& app) {
  app.relaunch();
}

}  // namespace sentrel::permissions

namespace sentrel::commands {

Status dismiss_overlay(platform::AppHandle& app) {
  if (!app.has_window(platform::kOverlayWindow)) return ok();
  auto hidden = app.hide_window(platform::kOverlayWindow);
  if (!hidden) return fail("hide overlay: " + hidden.error());
  return ok();
}

}  // namespace sentrel::commands
