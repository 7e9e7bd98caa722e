#include "fakes/recording_app_handle.h"

#include "engine/app_state.h"

namespace sentrel::testing {

RecordingAppHandle::RecordingAppHandle()
    : runtime_(std::make_unique<platform::ThreadPoolRuntime>(4, 4)),
      processes_(std::make_unique<platform::PosixProcessRunner>()),
      keychain_(std::make_unique<MemoryKeychain>()),
      permissions_(std::make_unique<FakePermissions>()),
      clock_(std::make_unique<platform::SystemClock>()),
      state_(std::make_shared<AppState>()) {
  windows_["main"] = {true, true};
  windows_["overlay"] = {true, false};
  windows_["quickask"] = {true, false};
}

RecordingAppHandle::~RecordingAppHandle() {
  // Join the runtime first: its threads may still call back into this object.
  runtime_.reset();
}

void RecordingAppHandle::emit(std::string_view event, std::string_view payload_json) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), std::string(payload_json)});
  }
  changed_.notify_all();
}

bool RecordingAppHandle::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(label);
  return it != windows_.end() && it->second.exists;
}

Status RecordingAppHandle::window_request(const std::string& verb, std::string_view label) {
  std::lock_guard lock(mutex_);
  window_calls_.push_back(verb + ":" + std::string(label));
  const auto it = windows_.find(label);
  if (it == windows_.end() || !it->second.exists) return fail("window not found");
  if (fail_windows_) return fail("window request failed");
  if (verb == "show") it->second.visible = true;
  if (verb == "hide") it->second.visible = false;
  return ok();
}

Status RecordingAppHandle::show_window(std::string_view label) {
  return window_request("show", label);
}
Status RecordingAppHandle::hide_window(std::string_view label) {
  return window_request("hide", label);
}
Status RecordingAppHandle::focus_window(std::string_view label) {
  return window_request("focus", label);
}
Status RecordingAppHandle::center_window(std::string_view label) {
  return window_request("center", label);
}

Result<bool> RecordingAppHandle::is_window_visible(std::string_view label) {
  std::lock_guard lock(mutex_);
  window_calls_.push_back("is_visible:" + std::string(label));
  const auto it = windows_.find(label);
  if (it == windows_.end() || !it->second.exists) return fail("window not found");
  if (fail_windows_) return fail("window request failed");
  return it->second.visible;
}

Status RecordingAppHandle::eval_in_window(std::string_view label, std::string_view script) {
  std::lock_guard lock(mutex_);
  window_calls_.push_back("eval:" + std::string(label) + ":" + std::string(script));
  const auto it = windows_.find(label);
  if (it == windows_.end() || !it->second.exists) return fail("window not found");
  if (fail_windows_) return fail("window request failed");
  return ok();
}

Status RecordingAppHandle::notify(std::string_view title, std::string_view body) {
  std::lock_guard lock(mutex_);
  if (fail_notifications_) return fail("no notification service");
  notifications_.emplace_back(std::string(title), std::string(body));
  return ok();
}

Status RecordingAppHandle::open_url(std::string_view url) {
  std::lock_guard lock(mutex_);
  urls_.emplace_back(url);
  return ok();
}

std::optional<std::string> RecordingAppHandle::side_program(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto it = side_programs_.find(name);
  return it == side_programs_.end() ? std::nullopt : it->second;
}

void RecordingAppHandle::relaunch() {
  std::lock_guard lock(mutex_);
  ++relaunches_;
}

void RecordingAppHandle::exit(int code) {
  std::lock_guard lock(mutex_);
  exit_code_ = code;
}

std::vector<RecordedEvent> RecordingAppHandle::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<RecordedEvent> RecordingAppHandle::events_named(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedEvent> out;
  for (const auto& event : events_) {
    if (event.name == name) out.push_back(event);
  }
  return out;
}

std::vector<std::string> RecordingAppHandle::event_names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& event : events_) out.push_back(event.name);
  return out;
}

std::vector<std::string> RecordingAppHandle::window_calls() const {
  std::lock_guard lock(mutex_);
  return window_calls_;
}

std::vector<std::pair<std::string, std::string>> RecordingAppHandle::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

std::vector<std::string> RecordingAppHandle::opened_urls() const {
  std::lock_guard lock(mutex_);
  return urls_;
}

std::optional<int> RecordingAppHandle::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

int RecordingAppHandle::relaunch_count() const {
  std::lock_guard lock(mutex_);
  return relaunches_;
}

void RecordingAppHandle::clear_recording() {
  std::lock_guard lock(mutex_);
  events_.clear();
  window_calls_.clear();
  notifications_.clear();
  urls_.clear();
}

bool RecordingAppHandle::wait_for_events(std::string_view name, std::size_t count,
                                         std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    std::size_t seen = 0;
    for (const auto& event : events_) {
      if (event.name == name) ++seen;
    }
    return seen >= count;
  });
}

void RecordingAppHandle::set_window(const std::string& label, bool exists, bool visible) {
  std::lock_guard lock(mutex_);
  windows_[label] = {exists, visible};
}

void RecordingAppHandle::fail_windows(bool on) {
  std::lock_guard lock(mutex_);
  fail_windows_ = on;
}

void RecordingAppHandle::fail_notifications(bool on) {
  std::lock_guard lock(mutex_);
  fail_notifications_ = on;
}

void RecordingAppHandle::set_side_program(const std::string& name,
                                          std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  side_programs_[name] = std::move(path);
}

}  // namespace sentrel::testing
