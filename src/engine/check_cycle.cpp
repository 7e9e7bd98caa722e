#include "engine/check_cycle.h"

#include <optional>
#include <variant>
#include <vector>

#include "cloud/account.h"
#include "cloud/active_app.h"
#include "cloud/direct_model.h"
#include "cloud/frame_analysis.h"
#include "cloud/http_client.h"
#include "cloud/service_requests.h"
#include "engine/app_state.h"
#include "engine/links.h"
#include "engine/prefilter.h"
#include "engine/protection_state.h"
#include "engine/screen_capture.h"
#include "engine/sensitive.h"
#include "engine/status.h"
#include "engine/verdict_finishing.h"
#include "store/egress_log.h"
#include "store/settings.h"
#include "util/build_config.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/stderr_line.h"

namespace sentrel::engine {

namespace {

constexpr std::uint32_t kLocalScoreLimit = 19;
constexpr std::uint64_t kDefaultBudgetWaitMs = 3'600'000;
constexpr std::uint64_t kRefreshWindowMs = 3000;
constexpr const char* kAuthRefreshFailed = "auth refresh failed";
constexpr const char* kNoScreenRecording = "Screen Recording permission unavailable";

// Everything one cycle reads once and keeps for its whole run.
struct Cycle {
  platform::AppHandle& app;
  AppState& state;
  std::string_view trigger;
  bool manual;
  store::SentrelSettings settings;
  store::StoredAuth account;
  std::string app_name;
};

store::Verdict canned_verdict(platform::AppHandle& app) {
  return store::Verdict::safe_local(util::new_uuid_v4(), app.clock().unix_ms());
}

// Emits a canned verdict and counts it as a checked frame.
store::Verdict announce(Cycle& cycle, store::Verdict verdict) {
  cycle.app.emit("sentrel:verdict", store::to_json(verdict));
  count_one(cycle.state, &ScreenWatchState::frame_counter);
  return verdict;
}

std::optional<std::uint64_t> budget_reset(AppState& state) {
  auto budget = state.budget_reset_ms.lock();
  return budget ? **budget : std::nullopt;
}

void set_budget_reset(AppState& state, std::optional<std::uint64_t> value) {
  if (auto budget = state.budget_reset_ms.lock()) **budget = value;
}

// Why an automatic check must stay on the machine, if it must.
std::optional<std::string> local_only_reason(Cycle& cycle) {
  const std::optional<std::uint64_t> reset = budget_reset(cycle.state);
  const bool online = http::probe_online(std::string(build::kSiteUrl), kProbeTimeout);
  if (reset && cycle.app.clock().unix_ms() < *reset) return "scan budget";
  if (!online) return "offline";
  if (cycle.account.token.empty()) return "local-only protection";
  return std::nullopt;
}

store::Verdict finish_service_verdict(Cycle& cycle, store::Verdict verdict) {
  set_budget_reset(cycle.state, std::nullopt);
  emit_state(cycle.app, ProtectionMode::Active);
  verdict.source = std::string(cycle.trigger);
  finalize_verdict(cycle.app, cycle.app.store(), cycle.state, cycle.settings, verdict);
  return verdict;
}

Result<store::Verdict> signed_out_failure(Cycle& cycle) {
  degrade_signed_out(cycle.app);
  return fail(kAuthRefreshFailed);
}

Result<store::Verdict> service_road(Cycle& cycle) {
  const auto frame = screen_capture::capture_screen_base64_dataurl(cycle.app.processes(),
                                                                   cycle.settings.redact_pii);
  if (!frame) return fail(frame.error());
  const auto send = [&](std::string_view token) {
    return analyze::analyze_via_proxy_typed(cycle.app, cycle.settings.proxy_url, token, *frame,
                                            cycle.settings.persona, cycle.app_name);
  };
  analyze::AnalyzeOutcome outcome = send(cycle.account.token);

  if (auto* verdict = std::get_if<store::Verdict>(&outcome)) {
    return finish_service_verdict(cycle, std::move(*verdict));
  }
  if (std::holds_alternative<analyze::Unauthorized>(outcome)) {
    const auto fresh = attempt_refresh(cycle.app, cycle.settings.proxy_url, cycle.account.token);
    if (!fresh) return signed_out_failure(cycle);
    analyze::AnalyzeOutcome again = send(*fresh);
    if (auto* verdict = std::get_if<store::Verdict>(&again)) {
      return finish_service_verdict(cycle, std::move(*verdict));
    }
    return signed_out_failure(cycle);
  }
  if (const auto* limited = std::get_if<analyze::RateLimited>(&outcome)) {
    set_budget_reset(cycle.state, limited->reset_ms.value_or(util::saturating_add(
                                      cycle.app.clock().unix_ms(), kDefaultBudgetWaitMs)));
    emit_state(cycle.app, ProtectionMode::LocalOnly, "scan budget");
    emit_thought(cycle.app, "info", "Scan budget used \xe2\x80\x94 local-only until it resets.",
                 false);
    return canned_verdict(cycle.app);
  }
  return fail(std::get<analyze::Failed>(outcome).error);
}

Result<store::Verdict> direct_road(Cycle& cycle) {
  const auto frame = screen_capture::capture_screen_base64_dataurl(cycle.app.processes(),
                                                                   cycle.settings.redact_pii);
  if (!frame) return fail(frame.error());
  egress_log::record_egress(cycle.app, "openrouter", frame->size(), cycle.settings.vision_model);
  auto verdict =
      analyze::analyze_frame(*frame, cycle.settings.openrouter_key, cycle.settings.vision_model);
  if (!verdict) return fail(verdict.error());
  verdict->source = std::string(cycle.trigger);
  finalize_verdict(cycle.app, cycle.app.store(), cycle.state, cycle.settings, *verdict);
  return std::move(*verdict);
}

}  // namespace

std::uint64_t unix_ms() {
  return util::unix_ms();
}

Result<store::Verdict> run_cycle(platform::AppHandle& app, std::string_view trigger) {
  const std::shared_ptr<AppState> shared_state = app.state();
  Cycle cycle{app,
              *shared_state,
              trigger,
              trigger == kTriggerManual,
              store::load_settings(app.keychain()),
              auth::load_auth(app.keychain()),
              {}};

  if (!screen_capture::capture_available(app.processes())) {
    emit_state(app, ProtectionMode::Blind, std::string(kNoScreenRecording));
    emit_thought(app, "warn",
                 "Can't see your screen \xe2\x80\x94 grant Screen Recording to turn protection on.",
                 false);
    return fail(kNoScreenRecording);
  }

  cycle.app_name = analyze::active_app_name(app.processes());
  std::vector<std::string> context;
  if (!cycle.app_name.empty()) context.push_back(cycle.app_name);
  for (std::string& link : extract_links(read_clipboard(app.processes()))) {
    context.push_back(std::move(link));
  }
  emit_thought(
      app, "eye",
      "Looking at " + (cycle.app_name.empty() ? std::string("your screen") : cycle.app_name) + ".",
      false);

  const bool secure_input = app.permissions().secure_input_enabled();
  if (const auto suppression = sensitive::should_suppress(cycle.app_name, context, secure_input)) {
    const std::string reason = suppression->reason();
    egress_log::record_suppressed(app, "screen-capture", reason);
    emit_thought(app, "shield", "Capture suppressed: " + reason + ".", false);
    store::Verdict verdict = canned_verdict(app);
    verdict.summary = "Capture suppressed on a sensitive surface.";
    verdict.source = std::string(trigger);
    return announce(cycle, std::move(verdict));
  }

  const prefilter::PrefilterResult screening = prefilter::screen_context(context);
  if (!cycle.manual && cycle.settings.sensitivity == "low" && screening.score <= kLocalScoreLimit) {
    emit_thought(app, "ok", "Local check passed \xe2\x80\x94 nothing suspicious.", false);
    if (cycle.state.protection_on.load()) emit_state(app, ProtectionMode::Active);
    store::Verdict verdict = announce(cycle, canned_verdict(app));
    update_badge(app, "safe");
    return verdict;
  }

  emit_thought(app, "spinning", "Something needs a closer look \xe2\x80\x94 escalating.", false);
  if (const auto reason = local_only_reason(cycle); reason && !cycle.manual) {
    emit_state(app, ProtectionMode::LocalOnly, *reason);
    emit_thought(app, "info", "Local-only mode (" + *reason + ").", false);
    return announce(cycle, canned_verdict(app));
  }
  return cycle.account.token.empty() ? direct_road(cycle) : service_road(cycle);
}

Result<std::string> attempt_refresh(platform::AppHandle& app, std::string_view base,
                                    std::string_view token) {
  const std::shared_ptr<AppState> state = app.state();
  auto guard = state->refresh_guard.lock();
  if (!guard) return fail("refresh lock: " + guard.error());
  if (util::saturating_sub(app.clock().unix_ms(), (*guard)->last_refresh_ms) >= kRefreshWindowMs) {
    auto fresh = analyze::refresh_token(base, token);
    if (!fresh) return fail(fresh.error());
    const store::StoredAuth account = auth::load_auth(app.keychain());
    if (auto written = auth::save_account(app.keychain(), {*fresh, account.email, account.name});
        !written) {
      return fail(written.error());
    }
    (*guard)->last_refresh_ms = app.clock().unix_ms();
    if (!fresh->empty()) return std::move(*fresh);
  }
  guard->unlock();
  store::StoredAuth account = auth::load_auth(app.keychain());
  if (!account.token.empty()) return std::move(account.token);
  return fail("no token after refresh");
}

void degrade_signed_out(platform::AppHandle& app) {
  auth::remove_account(app.keychain());
  app.emit("sentrel:auth-changed", store::to_json(store::AuthState{false, "", ""}));
  emit_state(app, ProtectionMode::LocalOnly, std::string("signed out"));
  emit_thought(app, "warn", "Session expired \xe2\x80\x94 signed out, running local-only.", false);
}

void loop_check_job(platform::AppHandle& app) {
  const auto result = run_cycle(app, kTriggerAuto);
  if (!result) util::write_stderr_line("sentrel: cycle error: " + result.error());
}

}  // namespace sentrel::engine

namespace sentrel::commands {

Result<store::Verdict> manual_check_job(platform::AppHandle& app) {
  return engine::run_cycle(app, engine::kTriggerManual);
}

}  // namespace sentrel::commands

namespace sentrel {

void tray_check_job(platform::AppHandle& app) {
  const auto result = engine::run_cycle(app, engine::kTriggerManual);
  if (result) app.emit("sentrel:verdict", store::to_json(*result));
}

}  // namespace sentrel
