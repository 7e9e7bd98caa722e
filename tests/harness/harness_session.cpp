#include "harness/harness_session.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "commands/call_message.h"
#include "commands/command_table.h"
#include "store/app_store.h"
#include "util/json_writer.h"

namespace sentrel::testing {

namespace {

std::string json_text(std::string_view text) {
  std::string out;
  json::append_escaped(out, text);
  return out;
}

// The "id" member of a request as JSON text, or empty when there is none.
std::string id_member(const nlohmann::json& request) {
  const auto id = request.find("id");
  if (id == request.end()) return "";
  return ",\"id\":" + json::dump_sorted(*id);
}

// Why a request line cannot be run, or none. Members of the wrong kind are refused here,
// so that reading them later never throws.
std::optional<std::string> request_problem(const nlohmann::json& request) {
  if (!request.is_object()) return "not a JSON object";
  // An absent member is fine; a present one must pass `is_kind`.
  const auto present_but_not = [&](const char* key, auto is_kind) {
    const auto member = request.find(key);
    return member != request.end() && !is_kind(*member);
  };
  const auto is_string = [](const nlohmann::json& value) { return value.is_string(); };
  const auto is_unsigned = [](const nlohmann::json& value) { return value.is_number_unsigned(); };
  if (request.contains("cmd") && request["cmd"].is_string()) {
    if (present_but_not("window", is_string)) return "window must be a string";
    return std::nullopt;
  }
  if (request.contains("wait") && request["wait"].is_string()) {
    if (present_but_not("count", is_unsigned)) return "count must be an unsigned integer";
    if (present_but_not("timeout_ms", is_unsigned)) return "timeout_ms must be an unsigned integer";
    return std::nullopt;
  }
  return "expected a cmd or wait member";
}

}  // namespace

EchoingAppHandle::EchoingAppHandle(LineWriter writer) : writer_(std::move(writer)) {}

void EchoingAppHandle::emit(std::string_view event, std::string_view payload_json) {
  // The payload goes out byte for byte as the back end wrote it. The line is written
  // before the event is recorded, so whoever waits for the event finds its line out.
  writer_("{\"event\":" + json_text(event) + ",\"payload\":" + std::string(payload_json) + "}");
  RecordingAppHandle::emit(event, payload_json);
}

void EchoingAppHandle::relaunch() {
  RecordingAppHandle::relaunch();
  writer_("{\"relaunch\":true}");
}

HarnessSession::HarnessSession(HarnessOptions options, EchoingAppHandle::LineWriter writer)
    : options_(std::move(options)), writer_(std::move(writer)) {
  app_ = std::make_unique<EchoingAppHandle>([this](const std::string& line) { write(line); });
  app_->permissions_->screen = options_.screen_permission;
  app_->permissions_->accessibility = options_.accessibility_permission;
  if (options_.quillfen) app_->set_side_program("quillfen", *options_.quillfen);
  if (options_.open_store) {
    if (auto store = store::AppStore::open()) {
      app_->set_store(*store);
    } else {
      store_error_ = store.error();
    }
  }
}

HarnessSession::~HarnessSession() {
  finish();
  // Join the runtime before the writer's owner goes: late jobs may still emit.
  app_->runtime_.reset();
}

void HarnessSession::write(const std::string& line) {
  std::lock_guard lock(write_mutex_);
  writer_(line);
}

void HarnessSession::handle_line(std::string_view line) {
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
  auto read = commands::read_call_message(line);
  if (!read) {
    write("{\"bad_line\":" + json_text(line) + ",\"error\":" + json_text(read.error().text) + "}");
    return;
  }
  const nlohmann::json& request = read->fields;
  if (const auto problem = request_problem(request)) {
    write("{\"bad_line\":" + json_text(line) + ",\"error\":" + json_text(*problem) + "}");
  } else if (request.contains("cmd")) {
    call(request, std::move(read->args_text));
  } else {
    wait_for_event(request);
  }
}

// What the harness knows about one call it handed to the back end.
struct HarnessSession::CallState {
  std::string head;         // the answer line's opening: {"answer":name[,"id":...]
  bool dispatched = false;  // routed to a handler
  bool answered = false;
  bool released = false;  // the back end let go of the call
};

// Lives inside the call's answer function: when the back end drops the call (answered or
// not), this goes with it and tells the session.
class HarnessSession::ReleaseSentinel {
 public:
  ReleaseSentinel(HarnessSession& session, std::shared_ptr<CallState> state)
      : session_(session), state_(std::move(state)) {}
  ~ReleaseSentinel() { session_.on_released(*state_); }
  ReleaseSentinel(const ReleaseSentinel&) = delete;
  ReleaseSentinel& operator=(const ReleaseSentinel&) = delete;

 private:
  HarnessSession& session_;
  std::shared_ptr<CallState> state_;
};

void HarnessSession::on_released(CallState& state) {
  std::lock_guard lock(pending_mutex_);
  state.released = true;
  if (state.dispatched && !state.answered) {
    write(state.head + ",\"unanswered\":true}");
    --pending_;
  }
  pending_changed_.notify_all();
}

void HarnessSession::call(const nlohmann::json& request, std::string args_text) {
  auto state = std::make_shared<CallState>();
  const std::string name = request["cmd"].get<std::string>();
  state->head = "{\"answer\":" + json_text(name) + id_member(request);

  platform::CommandCall call;
  call.name = name;
  call.args = request.value("args", nlohmann::json::object());
  call.args_text = std::move(args_text);
  call.window = request.value("window", std::string(platform::kMainWindow));
  auto sentinel = std::make_shared<ReleaseSentinel>(*this, state);
  call.respond = [this, state, sentinel](Result<std::string> outcome) {
    if (outcome) {
      write(state->head + ",\"result\":" + *outcome + "}");
    } else {
      write(state->head + ",\"error\":" + json_text(outcome.error()) + "}");
    }
    std::lock_guard lock(pending_mutex_);
    if (!state->answered) --pending_;
    state->answered = true;
    pending_changed_.notify_all();
  };
  sentinel.reset();  // from here on only the call holds it

  {
    std::lock_guard lock(pending_mutex_);
    ++pending_;
  }
  const bool routed = dispatch_command(*app_, std::move(call));
  std::unique_lock lock(pending_mutex_);
  if (!routed) {
    --pending_;
    lock.unlock();
    write(state->head + ",\"routed\":false}");
    return;
  }
  state->dispatched = true;
  if (state->released && !state->answered) {
    // The call was dropped while it was being routed.
    write(state->head + ",\"unanswered\":true}");
    --pending_;
  }
  if (!options_.wait_for_each_answer) return;
  const bool done = pending_changed_.wait_for(lock, options_.answer_timeout,
                                              [&] { return state->answered || state->released; });
  if (!done) {
    lock.unlock();
    write(state->head + ",\"timeout\":true}");
  }
}

void HarnessSession::wait_for_event(const nlohmann::json& request) {
  const std::string event = request["wait"].get<std::string>();
  const std::size_t count = request.value("count", std::size_t{1});
  // Capped at a day, so that the deadline cannot overflow the clock.
  const auto timeout = std::chrono::milliseconds(
      std::min<std::uint64_t>(request.value("timeout_ms", std::uint64_t{10'000}), 86'400'000));
  const bool ok = app_->wait_for_events(event, count, timeout);
  write("{\"waited\":" + json_text(event) + ",\"count\":" + std::to_string(count) +
        ",\"ok\":" + (ok ? "true" : "false") + "}");
}

void HarnessSession::finish() {
  std::unique_lock lock(pending_mutex_);
  pending_changed_.wait_for(lock, options_.answer_timeout, [&] { return pending_ == 0; });
}

}  // namespace sentrel::testing
