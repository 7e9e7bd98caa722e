#include "commands/dispatch.h"

#include <atomic>
#include <exception>
#include <utility>

#include "util/json_writer.h"

namespace sentrel::commands {

class Responder::Call {
 public:
  explicit Call(std::function<void(Reply)> respond) : respond_(std::move(respond)) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  ~Call() { answer(fail("task failed: the command ended without an answer")); }

  void answer(Reply reply) {
    if (settled_.exchange(true)) return;
    if (respond_) respond_(std::move(reply));
    respond_ = nullptr;
  }
  void release() {
    if (settled_.exchange(true)) return;
    respond_ = nullptr;
  }

 private:
  std::atomic<bool> settled_{false};
  std::function<void(Reply)> respond_;  // touched only by whoever settles first
};

Responder::Responder(std::function<void(Reply)> respond)
    : call_(std::make_shared<Call>(std::move(respond))) {}

void Responder::answer(Reply reply) const {
  call_->answer(std::move(reply));
}

void Responder::release() const {
  call_->release();
}

std::string window_refusal(std::string_view window) {
  return "command not permitted from window '" + std::string(window) + "'";
}

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

void run_call(const CommandEntry& entry, platform::AppHandle& app, platform::CommandCall call) {
  const Responder responder(std::move(call.respond));
  try {
    const ArgReader args(call.name, call.args, call.args_text);
    auto handler = entry.bind(app, args);
    if (!handler) return responder.answer(fail(handler.error()));
    // The calling window comes from the shell, never from the page's arguments.
    if (entry.windows == WindowRule::kMainOnly && call.window != platform::kMainWindow) {
      return responder.answer(fail(window_refusal(call.window)));
    }
    (*handler)(responder);
  } catch (const std::exception& error) {
    // A handler fault must still answer the page, or its call would wait forever.
    responder.answer(fail(std::string("task failed: ") + error.what()));
  } catch (...) {
    responder.answer(fail("task failed"));
  }
}

bool dispatch_in(std::span<const CommandEntry> table, platform::AppHandle& app,
                 platform::CommandCall call) {
  const CommandEntry* entry = find_command(table, call.name);
  if (entry == nullptr) return false;
  app.runtime().spawn(
      [entry, &app, call = std::move(call)]() mutable { run_call(*entry, app, std::move(call)); });
  return true;
}

std::string json_string(std::string_view text) {
  std::string out;
  json::append_escaped(out, text);
  return out;
}

}  // namespace sentrel::commands
