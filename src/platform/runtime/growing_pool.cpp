#include "platform/runtime/growing_pool.h"

#include <system_error>
#include <thread>
#include <utility>

namespace sentrel::platform {

GrowingPool::GrowingPool(std::size_t kept_threads, std::size_t max_threads,
                         std::chrono::milliseconds idle_time)
    : kept_threads_(kept_threads),
      max_threads_(max_threads < 1 ? 1 : max_threads),
      idle_time_(idle_time) {}

GrowingPool::~GrowingPool() {
  shut_down();
}

void GrowingPool::post(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    return;  // `job` is destroyed here, outside the lock
  }
  jobs_.push_back(std::move(job));
  // Every waiting thread will take one job: start another when the queue outgrows them.
  if (jobs_.size() > idle_ && threads_ < max_threads_) {
    ++threads_;
    try {
      // Detached: shut_down waits for the count of live threads instead of joining, since
      // a thread that retires cannot join itself.
      std::thread([this] { work(); }).detach();
    } catch (const std::system_error&) {
      --threads_;  // no thread to be had now: the job waits for one that is running
    }
  }
  job_ready_.notify_one();
}

void GrowingPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    const bool woken =
        job_ready_.wait_for(lock, idle_time_, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (stopping_) break;
    if (!woken) {
      if (threads_ > kept_threads_) break;
      continue;
    }
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // its captures go before the lock is taken again
    lock.lock();
  }
  --threads_;
  // Notified under the lock: once shut_down sees the count reach zero, this thread no
  // longer touches the pool.
  thread_ended_.notify_all();
}

void GrowingPool::shut_down() {
  std::deque<std::function<void()>> dropped;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
    job_ready_.notify_all();
    thread_ended_.wait(lock, [this] { return threads_ == 0; });
  }
  dropped.clear();
}

std::size_t GrowingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

}  // namespace sentrel::platform
