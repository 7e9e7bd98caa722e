#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/recording_app_handle.h"

namespace sentrel::testing {

// How a harness session sets up the back end.
struct HarnessOptions {
  bool screen_permission = true;
  bool accessibility_permission = true;
  bool open_store = true;               // open the database in the data directory
  std::optional<std::string> quillfen;  // path of the supply-chain side program
  bool wait_for_each_answer = true;     // one call at a time, in input order
  std::chrono::milliseconds answer_timeout{60'000};
};

// A RecordingAppHandle that also hands every event, and every relaunch request, to a
// writer as one JSON line, at the moment it happens.
class EchoingAppHandle final : public RecordingAppHandle {
 public:
  using LineWriter = std::function<void(const std::string& line)>;
  explicit EchoingAppHandle(LineWriter writer);

  void emit(std::string_view event, std::string_view payload_json) override;
  void relaunch() override;

 private:
  LineWriter writer_;
};

// Drives the back end from JSON lines, the way the shell does from the pages:
//   {"cmd": name, "args": {...}, "window": "main", "id": any}   one command call
//   {"wait": event, "count": n, "timeout_ms": t}                 wait for n such events
// and writes one JSON line per answer and per event, in the order they happen:
//   {"event": name, "payload": <payload as emitted>}
//   {"answer": name, "id": ..., "result": <result JSON>}  or  {..., "error": text}
//   {"answer": name, "id": ..., "routed": false}          an unknown command name
//   {"answer": name, "id": ..., "unanswered": true}       released without an answer
//   {"answer": name, "id": ..., "timeout": true}          no answer in time
//   {"relaunch": true}
//   {"waited": event, "count": n, "ok": bool}
//   {"bad_line": text, "error": why}
class HarnessSession {
 public:
  HarnessSession(HarnessOptions options, EchoingAppHandle::LineWriter writer);
  ~HarnessSession();
  HarnessSession(const HarnessSession&) = delete;
  HarnessSession& operator=(const HarnessSession&) = delete;

  // Handles one input line (blank lines are skipped).
  void handle_line(std::string_view line);
  // Waits until every call made so far has been answered (or timed out).
  void finish();

  [[nodiscard]] EchoingAppHandle& app() { return *app_; }
  // Error: the store could not be opened (the text of the store).
  [[nodiscard]] const std::optional<std::string>& store_error() const { return store_error_; }

 private:
  struct CallState;
  class ReleaseSentinel;
  void on_released(CallState& state);
  void call(const nlohmann::json& request, std::string args_text);
  void wait_for_event(const nlohmann::json& request);
  void write(const std::string& line);

  HarnessOptions options_;
  EchoingAppHandle::LineWriter writer_;
  std::mutex write_mutex_;
  std::unique_ptr<EchoingAppHandle> app_;
  std::optional<std::string> store_error_;

  std::mutex pending_mutex_;
  std::condition_variable pending_changed_;
  std::size_t pending_ = 0;
};

}  // namespace sentrel::testing
