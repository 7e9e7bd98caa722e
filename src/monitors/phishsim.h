#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitors/phish_classifier.h"
#include "platform/app_handle.h"

// The clipboard link watcher: every five seconds, while the user's clipboard guard is
// on, it reads the clipboard and announces each phishing-looking link of newly copied
// text as "sentrel:clipboard-alert". It keeps nothing on disk.
namespace sentrel::phishsim {

inline constexpr std::string_view kClipboardAlertEvent = "sentrel:clipboard-alert";
inline constexpr std::chrono::milliseconds kWatchPeriod{5000};

// The user's clipboard_guard setting (the defaults, so on, when the settings cannot be read).
[[nodiscard]] bool guard_enabled(platform::Keychain& keychain);

// The clipboard's text as UTF-8 (invalid bytes replaced), not trimmed; "" when the
// clipboard program cannot be started or does not exit with status 0.
[[nodiscard]] std::string read_clipboard(platform::ProcessRunner& processes);

// Every web link in the text, left to right, repeats kept (the shared link pattern:
// lower-case "http://" or "https://" up to white space, a quote or an angle bracket).
[[nodiscard]] std::vector<std::string> extract_urls(std::string_view text);

// One watch task: its memory of the last examined text and its pass.
class Watcher : public std::enable_shared_from_this<Watcher> {
 public:
  Watcher(platform::AppHandle& app, std::shared_ptr<std::atomic<bool>> running);

  // One pass: nothing while `running` is false or the guard is off; otherwise reads the
  // clipboard and, when the text differs from the last one examined, remembers it and
  // emits an alert for every flagged link in order.
  void tick();

  // Runs a pass now and sets a timer of the app's runtime for the next one, every
  // kWatchPeriod on the app's clock, for as long as the runtime runs; no thread waits in
  // between. A pass that overruns its slot is followed at once by the next, without
  // catching up on the slots it missed. The watcher must be owned by a shared_ptr.
  void run();

 private:
  platform::AppHandle& app_;
  std::shared_ptr<std::atomic<bool>> running_;
  std::optional<std::string> last_text_;
  std::optional<std::uint64_t> next_pass_ms_;
};

// The handle that the application's set-up step makes, arms and starts once.
class PhishSimRunner {
 public:
  PhishSimRunner();

  // Shared with the watch task; the task only works while it is true.
  std::shared_ptr<std::atomic<bool>> running;

  // Starts the watch task on the app's async runtime and returns at once. The task runs
  // for the life of the runtime, so `app` must outlive the runtime's workers.
  void spawn(platform::AppHandle& app) const;
};

}  // namespace sentrel::phishsim
