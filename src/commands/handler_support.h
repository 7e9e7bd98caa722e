#pragma once

#include <cstdint>
#include <memory>

#include "platform/app_handle.h"
#include "store/app_store.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// The shared store. Error: "store unavailable" when the shell registered none.
[[nodiscard]] inline Result<std::shared_ptr<store::AppStore>> require_store(
    platform::AppHandle& app) {
  auto store = app.store();
  if (!store) return fail("store unavailable");
  return store;
}

// The check interval that protection runs with: clamped to 2000..120000 ms, the same rule
// for a start and for a settings save.
[[nodiscard]] std::uint64_t clamp_interval_ms(std::uint64_t interval_ms);

// Builds the status, emits it as "sentrel:status" and answers it.
store::SentrelStatus emit_status(platform::AppHandle& app);

}  // namespace sentrel::commands
