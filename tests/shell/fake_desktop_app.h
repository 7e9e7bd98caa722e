#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/recording_app_handle.h"
#include "platform/desktop_shell.h"

namespace sentrel::testing {

// The desktop-only side of the application for the set-up step, over a
// RecordingAppHandle: images decode when they start with the PNG signature, the tray is
// recorded, launch links and shell-event listeners are test controls.
class FakeDesktopApp final : public platform::DesktopApp {
 public:
  RecordingAppHandle& recording() { return handle_; }

  // --- AppHandle, forwarded
  void emit(std::string_view event, std::string_view payload) override {
    handle_.emit(event, payload);
  }
  [[nodiscard]] bool has_window(std::string_view label) override {
    return handle_.has_window(label);
  }
  [[nodiscard]] Status show_window(std::string_view label) override {
    return handle_.show_window(label);
  }
  [[nodiscard]] Status hide_window(std::string_view label) override {
    return handle_.hide_window(label);
  }
  [[nodiscard]] Status focus_window(std::string_view label) override {
    return handle_.focus_window(label);
  }
  [[nodiscard]] Status center_window(std::string_view label) override {
    return handle_.center_window(label);
  }
  [[nodiscard]] Result<bool> is_window_visible(std::string_view label) override {
    return handle_.is_window_visible(label);
  }
  [[nodiscard]] Status eval_in_window(std::string_view label, std::string_view script) override {
    return handle_.eval_in_window(label, script);
  }
  [[nodiscard]] Status notify(std::string_view title, std::string_view body) override {
    return handle_.notify(title, body);
  }
  [[nodiscard]] Status open_url(std::string_view url) override { return handle_.open_url(url); }
  [[nodiscard]] std::optional<std::string> side_program(std::string_view name) override {
    return handle_.side_program(name);
  }
  void relaunch() override { handle_.relaunch(); }
  void exit(int code) override { handle_.exit(code); }
  [[nodiscard]] std::shared_ptr<AppState> state() override { return handle_.state(); }
  [[nodiscard]] std::shared_ptr<store::AppStore> store() override { return handle_.store(); }
  platform::Runtime& runtime() override { return handle_.runtime(); }
  platform::ProcessRunner& processes() override { return handle_.processes(); }
  platform::Keychain& keychain() override { return handle_.keychain(); }
  platform::Permissions& permissions() override { return handle_.permissions(); }
  platform::Clock& clock() override { return handle_.clock(); }

  // --- DesktopApp
  [[nodiscard]] Result<platform::Image> decode_image(std::string_view bytes) override {
    decoded.emplace_back(bytes);
    if (fail_decoding) return fail("decoder broken");
    if (bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return fail("not an image");
    return platform::Image{
        32, 32,
        std::vector<std::uint8_t>(32 * 32 * 4, static_cast<std::uint8_t>(bytes.size() & 0xFF))};
  }
  [[nodiscard]] std::optional<platform::Image> default_window_icon() override {
    return window_icon;
  }
  [[nodiscard]] Status create_tray(platform::TrayConfig config) override {
    if (tray_error) return fail(*tray_error);
    tray = std::move(config);
    return ok();
  }
  [[nodiscard]] Result<std::vector<std::string>> launch_links() override { return links; }
  void listen(std::string_view event, std::function<void(std::string_view)> handler) override {
    listeners[std::string(event)].push_back(std::move(handler));
  }

  std::vector<std::string> decoded;
  bool fail_decoding = false;
  std::optional<platform::Image> window_icon;
  std::optional<std::string> tray_error;
  std::optional<platform::TrayConfig> tray;
  Result<std::vector<std::string>> links = std::vector<std::string>{};
  std::map<std::string, std::vector<std::function<void(std::string_view)>>> listeners;

 private:
  RecordingAppHandle handle_;
};

}  // namespace sentrel::testing
