#include "shell/tray.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "commands/quickask.h"
#include "engine/check_cycle.h"
#include "monitors/phishsim.h"
#include "platform/desktop_words.h"
#include "platform/runtime.h"
#include "shell/app_config.h"
#include "shell/deep_link.h"
#include "shell/fallback_icon_png.h"
#include "shell/legacy_sign_in.h"
#include "shell/shortcut.h"
#include "shell/url.h"

namespace sentrel::lib {

namespace {

std::optional<std::string> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void show_and_focus_main(platform::AppHandle& app) {
  // Each step is tried even when the one before failed.
  (void)app.show_window(platform::kMainWindow);
  (void)app.focus_window(platform::kMainWindow);
}

}  // namespace

std::vector<platform::MenuItem> tray_menu() {
  return {
      {"show_dashboard", "Show Dashboard", false},
      {"check_now", "Is this real? (" + std::string(platform::words::kCheckShortcut) + ")", false},
      {"settings", "Settings", false},
      {"", "", true},
      {"quit", "Quit " + std::string(kProductName), false},
  };
}

platform::Image fallback_tray_icon(platform::DesktopApp& app) {
  if (auto icon = app.default_window_icon()) return std::move(*icon);
  auto compiled = app.decode_image(fallback_icon_png());
  if (!compiled) throw std::logic_error("fallback icon must exist");
  return std::move(*compiled);
}

Status setup_tray(platform::DesktopApp& app) {
  platform::TrayConfig tray;
  tray.menu = tray_menu();
  const std::string path(kTrayIconPath);
  const auto bytes = read_file(path.c_str());
  auto image = bytes ? app.decode_image(*bytes) : Result<platform::Image>(fail("no icon file"));
  tray.icon = image ? std::move(*image) : fallback_tray_icon(app);
  tray.tooltip = std::string(kProductName);
  tray.on_menu = [&app](std::string_view item_id) { on_tray_menu(app, item_id); };
  return app.create_tray(std::move(tray));
}

void start_manual_check(platform::AppHandle& app) {
  // The job reports through its own events; its failure is dropped.
  app.runtime().spawn_blocking([&app] { tray_check_job(app); });
}

void on_tray_menu(platform::AppHandle& app, std::string_view item_id) {
  if (item_id == "quit") {
    app.exit(0);
  } else if (item_id == "settings") {
    if (!app.has_window(platform::kMainWindow)) return;
    show_and_focus_main(app);
    (void)app.eval_in_window(platform::kMainWindow, kSettingsHookScript);
  } else if (item_id == "check_now") {
    start_manual_check(app);
  } else if (item_id == "show_dashboard") {
    if (!app.has_window(platform::kMainWindow)) return;
    show_and_focus_main(app);
  }
}

void on_global_shortcut(platform::AppHandle& app, const platform::Shortcut& shortcut,
                        platform::ShortcutState state) {
  if (state != platform::ShortcutState::kPressed) return;
  const platform::Shortcut quick_ask{platform::cmd_or_ctrl_modifier() | platform::kModShift,
                                     "Space"};
  if (shortcut == quick_ask) {
    quickask::toggle(app);
    return;
  }
  start_manual_check(app);
}

Status on_app_setup(platform::DesktopApp& app) {
  // Only the instance that runs does this: a second launch hands over its launch and
  // ends. The move waits on the keychain and on the service, so it runs beside the rest
  // of start-up; account reads meanwhile move the file themselves.
  app.runtime().spawn_blocking([&app] { move_legacy_sign_in(app.keychain()); });
  if (auto tray = setup_tray(app); !tray) return tray;
  if (auto links = app.launch_links()) {
    for (const auto& text : *links) {
      // The URL-scheme component hands over only what parses as an absolute URL, in
      // its serialised form.
      if (auto link = normalize_url(text)) handle_deep_link(app, *link);
    }
  }
  app.listen(kDeepLinkEvent, [&app](std::string_view payload) {
    // The user comes back from the browser: the dashboard (perhaps closed meanwhile)
    // shows the sign-in's outcome.
    show_and_focus_main(app);
    on_deep_link_urls(app, payload);
  });
  phishsim::PhishSimRunner watcher;
  *watcher.running = true;
  watcher.spawn(app);
  return ok();
}

}  // namespace sentrel::lib
