#pragma once

#include <memory>

#include "platform/app_handle.h"
#include "store/app_store.h"
#include "util/result.h"

namespace sentrel::commands {

// The shared store. Error: "store unavailable" when the shell registered none.
[[nodiscard]] inline Result<std::shared_ptr<store::AppStore>> require_store(
    platform::AppHandle& app) {
  auto store = app.store();
  if (!store) return fail("store unavailable");
  return store;
}

}  // namespace sentrel::commands
