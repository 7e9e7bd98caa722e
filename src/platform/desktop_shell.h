#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_handle.h"
#include "platform/command_call.h"
#include "util/result.h"

namespace sentrel::platform {

// Modifier keys of a global shortcut, as a bit set.
enum ModifierKey : std::uint32_t {
  kModShift = 1U << 0,
  kModControl = 1U << 1,
  kModAlt = 1U << 2,
  kModSuper = 1U << 3,  // Command on macOS
};

// The modifier that an accelerator's "CmdOrCtrl" stands for on this platform.
ModifierKey cmd_or_ctrl_modifier();

// A global shortcut: its modifier set and its key ("G", "Space", ...).
struct Shortcut {
  std::uint32_t modifiers = 0;
  std::string key;
  bool operator==(const Shortcut&) const = default;
};

enum class ShortcutState { kPressed, kReleased };

// One window of the compiled configuration. Sizes and positions are logical pixels.
struct WindowConfig {
  std::string label;
  std::string page;  // path of the page inside the served tree, with an optional #fragment
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  std::optional<int> max_width;
  std::optional<int> max_height;
  // The height the window takes each time it is shown, whatever it was left at.
  std::optional<int> height_when_shown;
  bool centered = true;  // otherwise placed at x, y
  int x = 0;
  int y = 0;
  bool resizable = true;
  bool visible = true;
  bool decorated = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool transparent = true;
  // The desktop's translucent material is drawn behind the page (macOS). Where the
  // desktop has none, such a window gets an opaque background instead.
  bool window_material = false;
};

// What a window's page may ask of the shell beyond the application's commands.
struct WindowGrant {
  std::vector<std::string> windows;  // labels the grant applies to
  bool open_url = false;             // open a URL with the desktop's handler
  bool window_control = false;       // show, hide and focus its own window
};

// The application's compiled configuration.
struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string url_scheme;             // the scheme of sign-in links routed to the application
  std::string icon_name;              // the application icon, by its name in the icon theme
  std::vector<WindowConfig> windows;  // created in this order
  // Content security policy directives in order, each "name source source..."; the shell
  // adds the hashes of the inline scripts it serves to script-src.
  std::vector<std::string> content_security_policy;
  std::vector<WindowGrant> grants;
  std::vector<std::string> side_programs;
};

// A decoded image: 8-bit RGBA rows, top to bottom, no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// One tray menu entry; a separator has no id or text.
struct MenuItem {
  std::string id;
  std::string text;
  bool separator = false;
};

struct TrayConfig {
  Image icon;
  std::string tooltip;
  std::vector<MenuItem> menu;
  std::function<void(std::string_view item_id)> on_menu;  // runs on the UI thread
};

// The running application as the set-up step sees it: the application handle plus
// the desktop-only components (tray, images, URL-scheme links, shell events).
class DesktopApp : public AppHandle {
 public:
  // Decodes PNG (or another format the desktop reads) bytes. Error: not a readable image.
  [[nodiscard]] virtual Result<Image> decode_image(std::string_view bytes) = 0;
  // The application's default window icon, when one is set.
  [[nodiscard]] virtual std::optional<Image> default_window_icon() = 0;
  // Builds the menu and creates the tray icon with it. Error: an entry without id or
  // text, a repeated id, or the tray could not be created.
  [[nodiscard]] virtual Status create_tray(TrayConfig tray) = 0;
  // The URL-scheme links that started the application (none when there were none).
  [[nodiscard]] virtual Result<std::vector<std::string>> launch_links() = 0;
  // Calls `handler` on the UI thread with the payload of every later shell event of that
  // name ("deep-link://new-url": a JSON array of link texts).
  virtual void listen(std::string_view event,
                      std::function<void(std::string_view payload)> handler) = 0;
};

// Everything start-up hands to the desktop shell before the event loop runs.
struct ShellSetup {
  AppConfig config;
  std::vector<Shortcut> shortcuts;  // registered in this order
  std::function<void(AppHandle&, const Shortcut&, ShortcutState)> on_shortcut;
  std::function<Status(DesktopApp&)> on_setup;            // runs once, after the windows exist
  std::function<bool(AppHandle&, CommandCall)> dispatch;  // false: unknown command
};

// The desktop web-view shell: windows, page bridge, tray, shortcuts, notifications and
// URL-scheme links. Its handle is usable before run() (keychain, runtime, processes,
// clock) so that start-up can migrate the sign-in and open the store first; no window
// exists until run().
class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  virtual AppHandle& handle() = 0;
  // Registers the two shared objects, once, before run().
  virtual void manage(std::shared_ptr<AppState> state, std::shared_ptr<store::AppStore> store) = 0;
  // Shows why the application cannot start (already written to standard error) in a
  // plain error dialog titled `title`, and returns when the user has closed it. Nothing
  // happens where no display can be opened.
  virtual void show_startup_failure(std::string_view title, std::string_view message) = 0;
  // Builds the application and runs the event loop until the application ends; answers
  // the process's exit status. A failure to build the application or of the set-up
  // step is written to standard error and answered as a non-zero status.
  virtual int run(ShellSetup setup) = 0;
};

// The desktop shell of this platform.
std::unique_ptr<DesktopShell> make_desktop_shell();

}  // namespace sentrel::platform
