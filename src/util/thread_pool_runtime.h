#pragma once

#include <cstddef>
#include <memory>

#include "platform/clock.h"
#include "platform/runtime.h"

namespace sentrel::util {

// The production runtime: two Asio thread pools, one for asynchronous tasks and one for
// blocking jobs, so that a task waiting on a job never takes the job's thread.
class ThreadPoolRuntime final : public platform::Runtime {
 public:
  ThreadPoolRuntime(std::size_t task_threads, std::size_t blocking_threads);
  ~ThreadPoolRuntime() override;
  ThreadPoolRuntime(const ThreadPoolRuntime&) = delete;
  ThreadPoolRuntime& operator=(const ThreadPoolRuntime&) = delete;

  void spawn(std::function<void()> task) override;
  void spawn_blocking(std::function<void()> job) override;

 private:
  struct Pools;
  std::unique_ptr<Pools> pools_;
};

// The system clock and real sleeping.
class SystemClock final : public platform::Clock {
 public:
  [[nodiscard]] std::uint64_t unix_ms() override;
  void sleep_for(std::chrono::milliseconds duration) override;
};

}  // namespace sentrel::util
