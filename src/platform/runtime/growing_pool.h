#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace sentrel::platform {

// Threads for blocking jobs that grow with the demand: a job that finds every thread
// busy gets a new one (up to `max_threads`), and a thread left idle for `idle_time` ends
// unless only `kept_threads` remain. So a few long jobs (open chat streams, a stalled
// request) never keep a short one waiting for a thread. Asio's thread pool has a fixed
// size, hence this small pool of its own.
class GrowingPool {
 public:
  GrowingPool(std::size_t kept_threads, std::size_t max_threads,
              std::chrono::milliseconds idle_time);
  // Drops the jobs that have not started and waits for the running ones.
  ~GrowingPool();
  GrowingPool(const GrowingPool&) = delete;
  GrowingPool& operator=(const GrowingPool&) = delete;

  // Queues the job; it runs as soon as a thread is free or can be started.
  void post(std::function<void()> job);

  // Drops the jobs that have not started, refuses (drops) later ones and waits until
  // every thread has ended. Dropped jobs are destroyed outside the pool's lock.
  void shut_down();

  // Threads alive now (for benchmarks and tests).
  [[nodiscard]] std::size_t thread_count() const;

 private:
  void work();

  const std::size_t kept_threads_;
  const std::size_t max_threads_;
  const std::chrono::milliseconds idle_time_;

  mutable std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable thread_ended_;
  std::deque<std::function<void()>> jobs_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace sentrel::platform
