#include "commands/settings_commands.h"

#include <algorithm>
#include <array>

#include "cloud/account.h"
#include "cloud/service_access.h"
#include "commands/handler_support.h"
#include "engine/app_state.h"
#include "engine/status.h"
#include "util/build_config.h"
#include "util/unicode.h"

namespace sentrel::commands {

namespace {

bool one_of(std::string_view value, std::initializer_list<std::string_view> accepted) {
  return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

void emit_auth_changed(platform::AppHandle& app, const store::AuthState& auth) {
  app.emit("sentrel:auth-changed", store::to_json(auth));
}

}  // namespace

store::SentrelSettings normalise_settings(store::SentrelSettings settings) {
  settings.interval_ms = clamp_interval_ms(settings.interval_ms);
  if (!one_of(settings.sensitivity, {"balanced", "high", "low"})) settings.sensitivity = "balanced";
  if (!one_of(settings.persona, {"senior", "crypto", "general", "enterprise"})) {
    settings.persona = "enterprise";
  }
  // The address is kept exactly as sent, blanks included, when it passes the rule.
  if (util::trim(settings.proxy_url).empty()) settings.proxy_url = build::kDefaultBaseUrl;
  if (!auth::is_allowed_proxy(settings.proxy_url)) settings.proxy_url = build::kDefaultBaseUrl;
  return settings;
}

store::SentrelSettings get_settings(platform::AppHandle& app) {
  return store::load_settings(app.keychain());
}

Result<store::SentrelSettings> set_settings(platform::AppHandle& app,
                                            store::SentrelSettings settings) {
  settings = normalise_settings(std::move(settings));
  if (auto saved = store::save_settings(app.keychain(), settings); !saved) {
    return fail(saved.error());
  }
  if (auto watch = app.state()->screen_watch.lock()) {
    (*watch)->cycle_interval_ms = settings.interval_ms;
  }
  emit_status(app);
  return settings;
}

store::AuthState get_auth(platform::AppHandle& app) {
  const store::StoredAuth account = auth::load_auth(app.keychain());
  return {!account.token.empty(), account.email, account.name};
}

Result<store::AuthState> set_auth_inner(platform::AppHandle& app, std::string_view token,
                                        std::string_view email, std::string_view name) {
  if (util::trim(token).empty()) return fail("auth token is empty");
  const store::StoredAuth account{std::string(token), std::string(email), std::string(name)};
  if (auto stored = auth::save_account(app.keychain(), account); !stored) {
    return fail(stored.error());
  }
  const store::AuthState signed_in{true, account.email, account.name};
  emit_auth_changed(app, signed_in);
  emit_status(app);
  return signed_in;
}

store::AuthState sign_out(platform::AppHandle& app) {
  auth::remove_account(app.keychain());
  const store::AuthState signed_out{false, "", ""};
  emit_auth_changed(app, signed_out);
  emit_status(app);
  return signed_out;
}

}  // namespace sentrel::commands
