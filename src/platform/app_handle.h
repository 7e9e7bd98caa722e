#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keychain.h"
#include "platform/permissions.h"
#include "platform/process_runner.h"
#include "platform/runtime.h"
#include "util/result.h"

namespace sentrel {
struct AppState;
namespace store {
class AppStore;
}
}  // namespace sentrel

namespace sentrel::platform {

// Window labels of the three pages.
inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kOverlayWindow = "overlay";
inline constexpr std::string_view kQuickAskWindow = "quickask";

// The application as the portable code sees it: events to the pages, windows by label,
// desktop services, the two shared objects and the other seams. The desktop shell
// provides the real one; tests use a recording fake. Safe to call from any thread;
// window requests are handed to the UI thread.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Sends a named event with a JSON payload to every window. Delivery failures are ignored.
  virtual void emit(std::string_view event, std::string_view payload_json) = 0;

  // Whether a window with this label exists (it may be hidden).
  [[nodiscard]] virtual bool has_window(std::string_view label) = 0;
  // Window requests. Error: the window does not exist or the request failed.
  [[nodiscard]] virtual Status show_window(std::string_view label) = 0;
  [[nodiscard]] virtual Status hide_window(std::string_view label) = 0;
  [[nodiscard]] virtual Status focus_window(std::string_view label) = 0;
  // Moves the window to the centre of the monitor it is on.
  [[nodiscard]] virtual Status center_window(std::string_view label) = 0;
  [[nodiscard]] virtual Result<bool> is_window_visible(std::string_view label) = 0;
  // Runs a script in the window's page without waiting for its result.
  [[nodiscard]] virtual Status eval_in_window(std::string_view label, std::string_view script) = 0;

  // Shows a desktop notification. Error: no notification service or it refused.
  [[nodiscard]] virtual Status notify(std::string_view title, std::string_view body) = 0;
  // Opens a URL with the desktop's default handler.
  [[nodiscard]] virtual Status open_url(std::string_view url) = 0;
  // Path of a side program kept with the application, or none when it is not bundled.
  [[nodiscard]] virtual std::optional<std::string> side_program(std::string_view name) = 0;
  // Replaces the running process with a fresh instance of the program.
  virtual void relaunch() = 0;
  // Ends the application with the exit code.
  virtual void exit(int code) = 0;

  // The shared protection state; always present.
  [[nodiscard]] virtual std::shared_ptr<AppState> state() = 0;
  // The shared store; null when none is registered.
  [[nodiscard]] virtual std::shared_ptr<store::AppStore> store() = 0;

  virtual Runtime& runtime() = 0;
  virtual ProcessRunner& processes() = 0;
  virtual Keychain& keychain() = 0;
  virtual Permissions& permissions() = 0;
  virtual Clock& clock() = 0;
};

}  // namespace sentrel::platform
