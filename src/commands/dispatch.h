#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_args.h"
#include "platform/app_handle.h"
#include "platform/command_call.h"
#include "util/result.h"

namespace sentrel::commands {

// What a handler answers: the result as JSON text or the error text.
using Reply = Result<std::string>;

// The one answer of a call. A handler answers at once, or later from the continuation of
// work it waits for, so that no thread waits with it; copies share the call and only the
// first answer counts. When the last copy goes unanswered (a continuation that failed or
// was dropped), the call is answered "task failed: the command ended without an answer",
// so a page never waits for ever; release() lets a call go unanswered on purpose.
class Responder {
 public:
  explicit Responder(std::function<void(Reply)> respond);

  void answer(Reply reply) const;
  // Drops the call without an answer (the relaunch, whose process is replaced).
  void release() const;

 private:
  class Call;
  std::shared_ptr<Call> call_;
};

// A command whose arguments have been read, ready to run; it answers through the
// responder.
using BoundHandler = std::function<void(Responder)>;

// Reads a command's arguments and binds them to its handler without running any of it.
// Error: the argument error naming the command and the key.
using Binder = Result<BoundHandler> (*)(platform::AppHandle& app, const ArgReader& args);

enum class WindowRule { kAnyWindow, kMainOnly };

// One row of a command table.
struct CommandEntry {
  std::string_view name;
  WindowRule windows;
  Binder bind;
};

// The text with which a main-only command refuses another window.
[[nodiscard]] std::string window_refusal(std::string_view window);

// The row with exactly this name (byte for byte), or null.
[[nodiscard]] const CommandEntry* find_command(std::span<const CommandEntry> table,
                                               std::string_view name);

// Runs one call on the calling thread: reads the arguments, applies the window rule and
// starts the handler, which answers the call once (now or from a continuation), unless it
// never answers.
void run_call(const CommandEntry& entry, platform::AppHandle& app, platform::CommandCall call);

// Routes a call through `table`: a known name starts run_call as its own task on the
// application's runtime and answers true at once; an unknown name answers false and
// leaves the call unanswered.
bool dispatch_in(std::span<const CommandEntry> table, platform::AppHandle& app,
                 platform::CommandCall call);

// Small builders of result texts shared by the handlers.
[[nodiscard]] inline Reply answer_null() {
  return Reply("null");
}
[[nodiscard]] std::string json_string(std::string_view text);

}  // namespace sentrel::commands
