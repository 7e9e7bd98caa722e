#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace sentrel::testing {

// A clock that only moves when told: sleep_for advances it at once and records the
// duration, then calls the optional hook (which may stop a loop under test).
class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(std::uint64_t start_ms = 1'700'000'000'000) : now_(start_ms) {}

  [[nodiscard]] std::uint64_t unix_ms() override { return now_.load(); }
  void sleep_for(std::chrono::milliseconds duration) override;

  void advance(std::uint64_t ms) { now_ += ms; }
  void set(std::uint64_t ms) { now_ = ms; }
  void on_sleep(std::function<void(std::chrono::milliseconds)> hook);
  [[nodiscard]] std::vector<std::chrono::milliseconds> sleeps() const;

 private:
  std::atomic<std::uint64_t> now_;
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> sleeps_;
  std::function<void(std::chrono::milliseconds)> hook_;
};

}  // namespace sentrel::testing
