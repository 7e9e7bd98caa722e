#pragma once

#include <string_view>
#include <vector>

#include "platform/desktop_shell.h"

namespace sentrel::lib {

// The tray icon's image, relative to the working directory.
inline constexpr std::string_view kTrayIconPath = "icons/32x32.png";
// What the Settings item runs in the dashboard's page; nothing when the hook is absent.
inline constexpr std::string_view kSettingsHookScript =
    "window.__norva_navigate && window.__norva_navigate('settings')";

// The tray menu, top to bottom.
std::vector<platform::MenuItem> tray_menu();

// Builds the tray icon with its menu, tooltip and handler. Error: the menu or the tray
// could not be built.
[[nodiscard]] Status setup_tray(platform::DesktopApp& app);

// The icon used when "icons/32x32.png" cannot be read: the application's default window
// icon, else the compiled-in image. Throws std::logic_error("fallback icon must exist")
// if the compiled-in image cannot be decoded, which is a fault of the build.
platform::Image fallback_tray_icon(platform::DesktopApp& app);

// The tray menu's handler, by item id: quit, settings, check_now, show_dashboard.
void on_tray_menu(platform::AppHandle& app, std::string_view item_id);

// The manual check: runs tray_check_job on the blocking pool and drops every failure;
// returns at once.
void start_manual_check(platform::AppHandle& app);

// The global shortcuts' handler: on a press, Ctrl+Shift+Space (the platform's CmdOrCtrl
// with Shift) toggles the quick-ask panel and any other shortcut starts a manual check;
// releases are ignored.
void on_global_shortcut(platform::AppHandle& app, const platform::Shortcut& shortcut,
                        platform::ShortcutState state);

// The set-up step, once the windows exist: the legacy sign-in's move (in the background),
// the tray, the sign-in links that launched the application, the listener for later
// links, the clipboard watcher. Error: the tray.
[[nodiscard]] Status on_app_setup(platform::DesktopApp& app);

}  // namespace sentrel::lib
