#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/runtime.h"

namespace sentrel::testing {

// A clock that only moves when told, with timers on it: a timer falls due when its delay
// has passed and runs when the test says so, on the test's thread (FakeTimerRuntime
// routes a runtime's timers here). Like the runtime's steady timers, timers count the
// time that passes, not the wall clock: setting the wall clock with set() neither runs
// nor holds back a timer.
class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(std::uint64_t start_ms = 1'700'000'000'000) : now_(start_ms) {}

  [[nodiscard]] std::uint64_t unix_ms() override { return now_.load(); }

  // Lets time pass and runs every timer that falls due on the way, earliest first, each
  // with the clock at its own time.
  void advance(std::uint64_t ms);
  // Sets the wall clock (as a user or time service would); no time passes.
  void set(std::uint64_t ms) { now_ = ms; }

  // A timer that runs `task` once the clock has moved `delay` on.
  std::shared_ptr<platform::Timer> start_timer(std::chrono::milliseconds delay,
                                               std::function<void()> task);
  // Lets time pass up to the earliest pending timer and answers that timer's delay,
  // without running it; none when no timer is pending.
  std::optional<std::chrono::milliseconds> advance_to_next_timer();
  // Runs the pending timers that are due now, earliest first; answers how many ran.
  std::size_t run_due_timers();
  // The delay of every timer started so far, in order.
  [[nodiscard]] std::vector<std::chrono::milliseconds> timer_delays() const;
  [[nodiscard]] std::size_t pending_timers() const;
  // Waits until this many timers are pending (timers started from other threads).
  bool wait_for_pending_timers(std::size_t count,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  struct Pending;
  class Handle;
  std::shared_ptr<Pending> take_due();

  void pass_time(std::uint64_t ms);  // under mutex_

  std::atomic<std::uint64_t> now_;
  mutable std::mutex mutex_;
  std::uint64_t elapsed_ = 0;  // time passed since the clock was made; timers count this
  mutable std::condition_variable changed_;
  std::vector<std::shared_ptr<Pending>> pending_;  // in the order started
  std::vector<std::chrono::milliseconds> delays_;
};

// A runtime whose tasks and blocking jobs go to `inner` and whose timers run on a fake
// clock: a fired timer's task is spawned on `inner` (so with an InlineRuntime it runs on
// the thread that moves the clock).
class FakeTimerRuntime final : public platform::Runtime {
 public:
  FakeTimerRuntime(FakeClock& clock, std::unique_ptr<platform::Runtime> inner);
  ~FakeTimerRuntime() override;

  void spawn(std::function<void()> task) override { inner_->spawn(std::move(task)); }
  void spawn_blocking(std::function<void()> job) override {
    inner_->spawn_blocking(std::move(job));
  }
  std::shared_ptr<platform::Timer> start_timer(std::chrono::milliseconds delay,
                                               std::function<void()> task) override;

 private:
  FakeClock& clock_;
  std::unique_ptr<platform::Runtime> inner_;
  // Timers that fire after this runtime is gone do nothing.
  std::shared_ptr<std::atomic<platform::Runtime*>> alive_;
};

}  // namespace sentrel::testing
