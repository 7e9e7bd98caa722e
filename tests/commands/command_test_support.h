#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "fakes/fake_platform.h"
#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"
#include "platform/runtime.h"

namespace sentrel::testing {

// Runs tasks at once on the calling thread and throws every blocking job away unrun, so
// that a command waiting for a job sees it end without a result. Its timers never fire.
class DroppingRuntime final : public platform::Runtime {
 public:
  void spawn(std::function<void()> task) override { task(); }
  void spawn_blocking(std::function<void()> /*job*/) override {}
  std::shared_ptr<platform::Timer> start_timer(std::chrono::milliseconds /*delay*/,
                                               std::function<void()> /*task*/) override {
    return std::make_shared<InertTimer>();
  }
};

// A shell word that prints `text` exactly: printf '%s' '<text>'.
inline std::string print_exactly(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return "printf '%s' " + quoted + "'";
}

}  // namespace sentrel::testing
