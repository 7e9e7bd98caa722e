#include "commands/dispatch.h"

#include <exception>
#include <utility>

#include "util/json_writer.h"

namespace sentrel::commands {

std::string window_refusal(std::string_view window) {
  return "command not permitted from window '" + std::string(window) + "'";
}

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

namespace {

Reply run_entry(const CommandEntry& entry, platform::AppHandle& app,
                const platform::CommandCall& call) {
  const ArgReader args(call.name, call.args, call.args_text);
  auto handler = entry.bind(app, args);
  if (!handler) return Result<std::string>(fail(handler.error()));
  // The calling window comes from the shell, never from the page's arguments.
  if (entry.windows == WindowRule::kMainOnly && call.window != platform::kMainWindow) {
    return Result<std::string>(fail(window_refusal(call.window)));
  }
  return (*handler)();
}

}  // namespace

void run_call(const CommandEntry& entry, platform::AppHandle& app, platform::CommandCall call) {
  Reply reply;
  try {
    reply = run_entry(entry, app, call);
  } catch (const std::exception& error) {
    // A handler fault must still answer the page, or its call would wait forever.
    reply = Result<std::string>(fail(std::string("task failed: ") + error.what()));
  } catch (...) {
    reply = Result<std::string>(fail("task failed"));
  }
  if (reply && call.respond) call.respond(std::move(*reply));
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
