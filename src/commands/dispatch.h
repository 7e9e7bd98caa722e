#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_args.h"
#include "platform/app_handle.h"
#include "platform/command_call.h"
#include "util/result.h"

namespace sentrel::commands {

// What a handler answers: the result as JSON text or the error text; none for a command
// that never answers (the relaunch, whose process is replaced).
using Reply = std::optional<Result<std::string>>;

// A command whose arguments have been read, ready to run.
using BoundHandler = std::function<Reply()>;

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

// Runs one call on the calling thread: reads the arguments, applies the window rule, runs
// the handler and answers the call once (unless the handler never answers).
void run_call(const CommandEntry& entry, platform::AppHandle& app, platform::CommandCall call);

// Routes a call through `table`: a known name starts run_call as its own task on the
// application's runtime and answers true at once; an unknown name answers false and
// leaves the call unanswered.
bool dispatch_in(std::span<const CommandEntry> table, platform::AppHandle& app,
                 platform::CommandCall call);

// Small builders of result texts shared by the handlers.
[[nodiscard]] inline Reply answer_null() {
  return Result<std::string>("null");
}
[[nodiscard]] std::string json_string(std::string_view text);

}  // namespace sentrel::commands
