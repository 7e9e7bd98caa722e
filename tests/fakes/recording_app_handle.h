#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_platform.h"
#include "fakes/memory_keychain.h"
#include "platform/app_handle.h"
#include "platform/posix/posix_process_runner.h"
#include "platform/runtime/thread_pool_runtime.h"
#include "platform/system_clock.h"

namespace sentrel::testing {

struct RecordedEvent {
  std::string name;
  std::string payload;  // JSON text exactly as emitted
  [[nodiscard]] nlohmann::json json() const { return nlohmann::json::parse(payload); }
};

// An AppHandle that records everything the back end asks of the application: events
// in order, window requests, notifications, opened URLs, exits and relaunches.
// Windows "main", "overlay" and "quickask" exist from the start (main visible).
// The seams default to an in-memory keychain, fake permissions, the real process
// runner (pair it with FakeTools), a real thread-pool runtime (4 task threads, a blocking
// pool of 4 that grows as the production one does) and the system clock;
// tests replace them through the public members before use. A fresh AppState is
// registered from the start (set_state replaces it); no store until set_store.
class RecordingAppHandle : public platform::AppHandle {
 public:
  RecordingAppHandle();
  ~RecordingAppHandle() override;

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
  platform::ProcessRunner& processes() override { return *processes_; }
  platform::Keychain& keychain() override { return *keychain_; }
  platform::Permissions& permissions() override { return *permissions_; }
  platform::Clock& clock() override { return *clock_; }

  // --- recorded calls (copies; safe while other threads emit)
  [[nodiscard]] std::vector<RecordedEvent> events() const;
  [[nodiscard]] std::vector<RecordedEvent> events_named(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> event_names() const;
  // Window requests as "show:overlay", "focus:overlay", "eval:main:<script>", ...
  [[nodiscard]] std::vector<std::string> window_calls() const;
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> notifications() const;
  [[nodiscard]] std::vector<std::string> opened_urls() const;
  [[nodiscard]] std::optional<int> exit_code() const;
  [[nodiscard]] int relaunch_count() const;
  void clear_recording();
  // Waits until `count` events of that name have been emitted; false on time-out.
  bool wait_for_events(std::string_view name, std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // --- configuration
  void set_state(std::shared_ptr<AppState> state) { state_ = std::move(state); }
  void set_store(std::shared_ptr<store::AppStore> store) { store_ = std::move(store); }
  void set_window(const std::string& label, bool exists, bool visible);
  void fail_windows(bool on);
  void fail_notifications(bool on);
  void set_side_program(const std::string& name, std::optional<std::string> path);

  std::unique_ptr<platform::Runtime> runtime_;
  std::unique_ptr<platform::ProcessRunner> processes_;
  std::unique_ptr<MemoryKeychain> keychain_;
  std::unique_ptr<FakePermissions> permissions_;
  std::unique_ptr<platform::Clock> clock_;

 private:
  struct WindowState {
    bool exists = true;
    bool visible = false;
  };
  Status window_request(const std::string& verb, std::string_view label);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
  std::vector<std::string> window_calls_;
  std::vector<std::pair<std::string, std::string>> notifications_;
  std::vector<std::string> urls_;
  std::map<std::string, WindowState, std::less<>> windows_;
  std::map<std::string, std::optional<std::string>, std::less<>> side_programs_;
  std::optional<int> exit_code_;
  int relaunches_ = 0;
  bool fail_windows_ = false;
  bool fail_notifications_ = false;
  std::shared_ptr<AppState> state_;
  std::shared_ptr<store::AppStore> store_;
};

// Builds a seam in one of the handle's slots and answers it, for a test that keeps
// driving it: clock_ = &install<FakeClock>(app_.clock_, start_ms);
template <class Seam, class Slot, class... Args>
Seam& install(std::unique_ptr<Slot>& slot, Args&&... args) {
  auto seam = std::make_unique<Seam>(std::forward<Args>(args)...);
  Seam& kept = *seam;
  slot = std::move(seam);
  return kept;
}

}  // namespace sentrel::testing
