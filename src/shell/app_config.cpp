#include "shell/app_config.h"

#include "util/build_config.h"

namespace sentrel::lib {

namespace {

// The origin (scheme://host[:port]) of an absolute URL.
std::string origin_of(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const std::size_t path = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, path));
}

platform::WindowConfig main_window() {
  platform::WindowConfig window;
  window.label = std::string(platform::kMainWindow);
  window.page = "index.html";
  window.title = std::string(kProductName);
  window.width = 1400;
  window.height = 900;
  window.min_width = 1000;
  window.min_height = 700;
  window.centered = true;
  window.resizable = true;
  window.visible = true;
  window.decorated = true;
  window.always_on_top = false;
  window.skip_taskbar = false;
  window.shadow = true;
  window.transparent = true;
  window.window_material = true;
  return window;
}

platform::WindowConfig overlay_window() {
  platform::WindowConfig window;
  window.label = std::string(platform::kOverlayWindow);
  window.page = "/overlay.html";
  window.title = "";
  window.width = 600;
  window.height = 60;
  window.min_width = 400;
  window.min_height = 50;
  window.max_height = 300;  // the width stays unbounded
  // The stop screen is shown only for a verdict: at its greatest height the page holds
  // the whole verdict, the recommended action above all, at any width.
  window.height_when_shown = 300;
  window.centered = false;
  window.x = 420;
  window.y = 8;
  window.resizable = true;
  window.visible = false;
  window.decorated = false;
  window.always_on_top = true;
  window.skip_taskbar = true;
  window.shadow = true;
  window.transparent = true;
  return window;
}

platform::WindowConfig quickask_window() {
  platform::WindowConfig window;
  window.label = std::string(platform::kQuickAskWindow);
  window.page = "index.html#quickask";
  window.title = "NORVA Quick Ask";
  window.width = 680;
  window.height = 420;
  window.centered = true;
  window.resizable = false;
  window.visible = false;
  window.decorated = false;
  window.always_on_top = true;
  window.skip_taskbar = true;
  window.shadow = false;
  window.transparent = true;
  return window;
}

}  // namespace

platform::AppConfig app_config() {
  platform::AppConfig config;
  config.product_name = std::string(kProductName);
  config.version = std::string(kAppVersion);
  config.identifier = std::string(kAppIdentifier);
  config.url_scheme = std::string(kUrlScheme);
  config.icon_name = "norva-sentrel";
  config.windows = {main_window(), overlay_window(), quickask_window()};
  config.content_security_policy = {
      "default-src 'self'",
      "connect-src 'self' " + origin_of(build::kSiteUrl) + " " +
          origin_of(build::kOpenRouterOrigin),
      "img-src 'self' data:",
      "style-src 'self' 'unsafe-inline'",
      "font-src 'self'",
      "script-src 'self'",
  };
  platform::WindowGrant main_grant;
  main_grant.windows = {std::string(platform::kMainWindow), std::string(platform::kOverlayWindow)};
  main_grant.open_url = true;
  main_grant.window_control = true;
  platform::WindowGrant quickask_grant;
  quickask_grant.windows = {std::string(platform::kQuickAskWindow)};
  quickask_grant.open_url = false;
  quickask_grant.window_control = true;
  config.grants = {main_grant, quickask_grant};
  config.side_programs = {"quillfen"};
  return config;
}

}  // namespace sentrel::lib
