#pragma once

#include <atomic>
#include <functional>

#include "platform/permissions.h"
#include "platform/runtime.h"

namespace sentrel::testing {

// Runs every task and job at once on the calling thread: deterministic, for tests of
// code that hands work to the runtime but does not depend on it running elsewhere.
class InlineRuntime final : public platform::Runtime {
 public:
  void spawn(std::function<void()> task) override { task(); }
  void spawn_blocking(std::function<void()> job) override { job(); }
};

// Permissions answered by the test.
class FakePermissions final : public platform::Permissions {
 public:
  bool screen_capture_granted() override { return screen; }
  bool request_screen_capture() override { return screen; }
  bool accessibility_trusted() override { return accessibility; }
  bool secure_input_enabled() override { return secure_input; }

  std::atomic<bool> screen{true};
  std::atomic<bool> accessibility{true};
  std::atomic<bool> secure_input{false};
};

}  // namespace sentrel::testing
