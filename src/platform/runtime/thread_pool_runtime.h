#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime.h"
#include "platform/runtime/growing_pool.h"

namespace sentrel::platform {

// The production runtime: an Asio thread pool runs the tasks and the timers (Asio
// steady timers), and a growing pool runs the blocking jobs, so that a task never waits
// for a job's thread and a long job never waits for another to end.
class ThreadPoolRuntime final : public Runtime {
 public:
  // Blocking threads above `kept_blocking_threads` end after this long without work.
  static constexpr std::chrono::seconds kBlockingIdleTime{30};
  // How far the blocking pool grows. A thread costs little while it waits, and many may
  // wait at once: every open chat stream holds one, and check cycles that want the screen
  // hold one each while they take turns at capturing (the capture files are shared). The
  // limit is far above what a burst of such jobs needs, so short jobs always find one.
  static constexpr std::size_t kBlockingThreadLimit = 512;

  ThreadPoolRuntime(std::size_t task_threads, std::size_t kept_blocking_threads,
                    std::size_t max_blocking_threads = kBlockingThreadLimit);
  // Stops taking work, cancels the pending timers, drops the blocking jobs that have not
  // started, and waits for the running jobs and the remaining tasks to end.
  ~ThreadPoolRuntime() override;
  ThreadPoolRuntime(const ThreadPoolRuntime&) = delete;
  ThreadPoolRuntime& operator=(const ThreadPoolRuntime&) = delete;

  void spawn(std::function<void()> task) override;
  void spawn_blocking(std::function<void()> job) override;
  std::shared_ptr<Timer> start_timer(std::chrono::milliseconds delay,
                                     std::function<void()> task) override;

  // Threads of the blocking pool alive now.
  [[nodiscard]] std::size_t blocking_threads() const { return blocking_.thread_count(); }

 private:
  class AsioTimer;
  struct Tasks;

  std::unique_ptr<Tasks> tasks_;
  GrowingPool blocking_;
  std::atomic<bool> stopping_{false};
  std::mutex timers_mutex_;
  std::vector<std::weak_ptr<AsioTimer>> timers_;  // guarded by timers_mutex_
};

}  // namespace sentrel::platform
