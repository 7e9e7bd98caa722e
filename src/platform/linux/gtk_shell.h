#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop_shell.h"
#include "platform/linux/global_shortcuts.h"
#include "platform/linux/notifier.h"
#include "platform/linux/page_host.h"
#include "platform/linux/tray_indicator.h"
#include "platform/linux/web_view_environment.h"
#include "platform/linux/x11_permissions.h"
#include "platform/posix/posix_process_runner.h"
#include "platform/runtime/thread_pool_runtime.h"
#include "platform/system_clock.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GApplication GApplication;
typedef struct _GFile GFile;

namespace sentrel::desktop {

// The Linux desktop shell: a GtkApplication (single instance on the session bus; links
// opened with xdg-open or gio open reach the running instance) hosting the three
// WebKitGTK windows, the tray, the global shortcuts and notifications, and the
// application handle that the back end uses from any thread.
//
// Threads: window work runs on the GTK main loop's thread. Calls from other threads are
// posted there in order and not awaited; is_window_visible waits for the answer (at most
// two seconds) except on the UI thread itself, where it answers at once.
class GtkShell final : public platform::DesktopShell, public platform::DesktopApp {
 public:
  // Puts the stand-in tools first on PATH, then starts the runtime's threads.
  explicit GtkShell(std::unique_ptr<platform::Keychain> keychain);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // --- DesktopShell
  platform::AppHandle& handle() override { return *this; }
  void manage(std::shared_ptr<AppState> state, std::shared_ptr<store::AppStore> store) override;
  int run(platform::ShellSetup setup) override;
  void show_startup_failure(std::string_view title, std::string_view message) override;

  // --- AppHandle
  void emit(std::string_view event, std::string_view payload_json) override;
  [[nodiscard]] bool has_window(std::string_view label) override;
  [[nodiscard]] Status show_window(std::string_view label) override;
  [[nodiscard]] Status hide_window(std::string_view label) override;
  [[nodiscard]] Status focus_window(std::string_view label) override;
  [[nodiscard]] Status center_window(std::string_view label) override;
  [[nodiscard]] Result<bool> is_window_visible(std::string_view label) override;
  [[nodiscard]] Status eval_in_window(std::string_view label, std::string_view script) override;
  [[nodiscard]] Status notify(std::string_view title, std::string_view body) override;
  [[nodiscard]] Status open_url(std::string_view url) override;
  [[nodiscard]] std::optional<std::string> side_program(std::string_view name) override;
  void relaunch() override;
  void exit(int code) override;
  [[nodiscard]] std::shared_ptr<AppState> state() override { return state_; }
  [[nodiscard]] std::shared_ptr<store::AppStore> store() override { return store_; }
  platform::Runtime& runtime() override { return *runtime_; }
  platform::ProcessRunner& processes() override { return processes_; }
  platform::Keychain& keychain() override { return *keychain_; }
  platform::Permissions& permissions() override { return permissions_; }
  platform::Clock& clock() override { return clock_; }

  // --- DesktopApp
  [[nodiscard]] Result<platform::Image> decode_image(std::string_view bytes) override;
  [[nodiscard]] std::optional<platform::Image> default_window_icon() override;
  [[nodiscard]] Status create_tray(platform::TrayConfig tray) override;
  [[nodiscard]] Result<std::vector<std::string>> launch_links() override;
  void listen(std::string_view event,
              std::function<void(std::string_view payload)> handler) override;

 private:
  static void on_startup(GApplication* application, void* self);
  static void on_activate(GApplication* application, void* self);
  static void on_open(GApplication* application, GFile** files, int count, const char* hint,
                      void* self);
  void start_windows_and_setup();
  [[nodiscard]] Status window_request(std::string_view label,
                                      std::function<Status(PageHost&)> request);
  void on_bridge_message(const std::string& label, const std::string& message,
                         std::unique_ptr<BridgeReply> reply);
  void deliver_shell_event(const std::string& event, const std::string& payload);
  [[noreturn]] void end_process(int code);
  [[noreturn]] void fail_setup(const std::string& reason);
  void release_bus_name();

  X11Permissions permissions_;
  platform::PosixProcessRunner processes_;
  platform::SystemClock clock_;
  std::unique_ptr<platform::Keychain> keychain_;
  std::unique_ptr<platform::ThreadPoolRuntime> runtime_;
  Notifier notifier_;
  std::shared_ptr<AppState> state_;
  std::shared_ptr<store::AppStore> store_;

  platform::ShellSetup setup_;
  std::vector<std::string> launch_arguments_;
  // What this process set in its environment for the web views, to undo for launches.
  std::vector<ChangedVariable> changed_environment_;
  GtkApplication* application_ = nullptr;
  bool started_ = false;

  // UI thread only.
  std::unique_ptr<PageHost> pages_;
  TrayIndicator tray_;
  GlobalShortcuts shortcuts_;
  std::map<std::string, std::vector<std::function<void(std::string_view)>>, std::less<>> listeners_;

  // The windows that exist, readable from any thread.
  mutable std::mutex windows_mutex_;
  std::set<std::string, std::less<>> live_windows_;
};

}  // namespace sentrel::desktop
