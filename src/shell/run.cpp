#include "shell/run.h"

#include <cstdio>
#include <memory>

#include "commands/command_table.h"
#include "engine/app_state.h"
#include "platform/desktop_shell.h"
#include "shell/app_config.h"
#include "shell/shortcut.h"
#include "shell/tray.h"
#include "store/app_store.h"

namespace sentrel {

namespace {

std::vector<platform::Shortcut> global_shortcuts() {
  std::vector<platform::Shortcut> shortcuts;
  for (const auto text : {lib::kCheckShortcut, lib::kQuickAskShortcut}) {
    // Both are constants of this program and always read.
    shortcuts.push_back(lib::parse_shortcut(text).value());
  }
  return shortcuts;
}

}  // namespace

int run() {
  auto state = std::make_shared<AppState>();
  auto shell = platform::make_desktop_shell();

  auto store = store::AppStore::open();
  if (!store) {
    const std::string message = "failed to open sentrel alert store: " + store.error();
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // A user who started the program from a menu sees no standard error.
    shell->show_startup_failure(lib::kProductName, message);
    return 101;
  }

  if (auto watch = state->screen_watch.lock()) (*watch)->alert_counter = (*store)->count();

  shell->manage(state, *store);
  platform::ShellSetup setup;
  setup.shortcuts = global_shortcuts();
  setup.on_shortcut = lib::on_global_shortcut;
  setup.on_setup = lib::on_app_setup;
  setup.dispatch = dispatch_command;
  setup.config = lib::app_config();
  return shell->run(std::move(setup));
}

}  // namespace sentrel
