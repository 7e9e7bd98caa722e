#pragma once

#include <span>

#include "commands/dispatch.h"
#include "platform/app_handle.h"
#include "platform/command_call.h"

namespace sentrel {

namespace commands {

// The 34 commands of the page bridge, name -> handler.
[[nodiscard]] std::span<const CommandEntry> command_table();

}  // namespace commands

// The shell's entry for every command call of a page: a known name (byte for byte)
// starts its handler as its own task on the application's runtime and answers true at
// once; the task reads the arguments, applies the window rule, runs the handler and
// answers the call. An unknown name answers false and leaves the call unanswered.
bool dispatch_command(platform::AppHandle& app, platform::CommandCall call);

}  // namespace sentrel
