#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/permissions.h"
#include "platform/runtime.h"

namespace sentrel::testing {

// A timer that never fires: for fake runtimes in which no time passes.
class InertTimer final : public platform::Timer {
 public:
  void cancel() override {}
};

// Runs every task and job at once on the calling thread: deterministic, for tests of
// code that hands work to the runtime but does not depend on it running elsewhere. No
// time passes: its timers never fire (FakeTimerRuntime gives it a fake clock's timers).
class InlineRuntime final : public platform::Runtime {
 public:
  void spawn(std::function<void()> task) override { task(); }
  void spawn_blocking(std::function<void()> job) override { job(); }
  std::shared_ptr<platform::Timer> start_timer(std::chrono::milliseconds /*delay*/,
                                               std::function<void()> /*task*/) override {
    return std::make_shared<InertTimer>();
  }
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
