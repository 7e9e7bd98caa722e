#include "shell/run.h"

#include <cstdio>
#include <memory>

#include "cloud/account.h"
#include "cloud/service_requests.h"
#include "commands/command_table.h"
#include "engine/app_state.h"
#include "platform/desktop_shell.h"
#include "shell/app_config.h"
#include "shell/shortcut.h"
#include "shell/tray.h"
#include "store/app_store.h"
#include "store/keychain_items.h"
#include "store/settings.h"

namespace sentrel {

namespace {

// A sign-in moved out of the legacy file is refreshed before any window exists. Every
// failure is silent: the moved token stays, and the check cycle refreshes or signs out
// later when the service refuses it.
void refresh_migrated_sign_in(platform::Keychain& keychain, const std::string& moved_token) {
  const auto settings = store::load_settings(keychain);
  const auto fresh = analyze::refresh_token(settings.proxy_url, moved_token);
  // An empty token is no session: keep the moved one.
  if (!fresh || fresh->empty()) return;
  auto account = auth::load_auth(keychain);
  account.token = *fresh;
  if (!auth::keychain_set(keychain, auth::kBearerToken, account.token)) return;
  if (!auth::keychain_set(keychain, auth::kAccountEmail, account.email)) return;
  (void)auth::keychain_set(keychain, auth::kAccountName, account.name);
}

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
  platform::AppHandle& app = shell->handle();

  if (const auto moved = auth::migrate_legacy_auth(app.keychain())) {
    refresh_migrated_sign_in(app.keychain(), *moved);
  }

  auto store = store::AppStore::open();
  if (!store) {
    std::fprintf(stderr, "failed to open sentrel alert store: %s\n", store.error().c_str());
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
