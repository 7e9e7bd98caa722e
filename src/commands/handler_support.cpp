#include "commands/handler_support.h"

#include <algorithm>

#include "engine/app_state.h"
#include "engine/check_cycle.h"
#include "engine/status.h"

namespace sentrel::commands {

std::uint64_t clamp_interval_ms(std::uint64_t interval_ms) {
  constexpr std::uint64_t kMinIntervalMs = 2000;
  constexpr std::uint64_t kMaxIntervalMs = 120000;
  return std::clamp(interval_ms, kMinIntervalMs, kMaxIntervalMs);
}

store::SentrelStatus emit_status(platform::AppHandle& app) {
  store::SentrelStatus status = build_status(*app.state(), app.keychain());
  app.emit("sentrel:status", store::to_json(status));
  return status;
}

void run_manual_check(platform::AppHandle& app, platform::Completion<Result<store::Verdict>> done) {
  run_task(
      app, [&app] { return manual_check_job(app); }, std::move(done));
}

}  // namespace sentrel::commands
