#include "platform/runtime/thread_pool_runtime.h"

#include <algorithm>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <cstdio>
#include <exception>

namespace sentrel::platform {

namespace {

// A task that escapes with an exception must not take the whole process down with it;
// the failure is reported and the worker goes on.
void run_guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sentrel: task failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "sentrel: task failed\n");
  }
}

}  // namespace

struct ThreadPoolRuntime::Tasks {
  explicit Tasks(std::size_t threads) : pool(threads) {}
  asio::thread_pool pool;
};

// One steady timer. Its own lock orders the start of the wait and a cancel from another
// thread (an Asio timer object is not safe for concurrent use); the flag makes a cancel
// final even when the wait has already completed and its handler is queued.
class ThreadPoolRuntime::AsioTimer final : public Timer {
 public:
  explicit AsioTimer(asio::thread_pool& pool) : timer_(pool) {}

  void start(std::shared_ptr<AsioTimer> self, std::chrono::milliseconds delay,
             std::function<void()> task) {
    std::lock_guard lock(mutex_);
    timer_.expires_after(delay);
    // The handler keeps the timer alive until the wait completes or is aborted.
    timer_.async_wait(
        [self = std::move(self), task = std::move(task)](const std::error_code& error) {
          if (error || self->cancelled_.load()) return;
          run_guarded(task);
        });
  }

  void cancel() override {
    cancelled_.store(true);
    std::lock_guard lock(mutex_);
    timer_.cancel();
  }

 private:
  std::mutex mutex_;
  asio::steady_timer timer_;
  std::atomic<bool> cancelled_{false};
};

namespace {

// The handle of a timer started while the runtime shuts down: it never fires.
class InertTimer final : public Timer {
 public:
  void cancel() override {}
};

}  // namespace

ThreadPoolRuntime::ThreadPoolRuntime(std::size_t task_threads, std::size_t kept_blocking_threads,
                                     std::size_t max_blocking_threads)
    : tasks_(std::make_unique<Tasks>(task_threads)),
      blocking_(kept_blocking_threads, max_blocking_threads,
                std::chrono::duration_cast<std::chrono::milliseconds>(kBlockingIdleTime)) {}

ThreadPoolRuntime::~ThreadPoolRuntime() {
  std::vector<std::weak_ptr<AsioTimer>> timers;
  {
    std::lock_guard lock(timers_mutex_);
    stopping_.store(true);
    timers.swap(timers_);
  }
  // A pending wait is work of the task pool: cancelled, it ends at once.
  for (const auto& weak : timers) {
    if (const auto timer = weak.lock()) timer->cancel();
  }
  // Running jobs finish; their continuations are refused (dropped) from here on.
  blocking_.shut_down();
  // The tasks queued before the stop run, then the workers end.
  tasks_->pool.join();
  tasks_.reset();
}

void ThreadPoolRuntime::spawn(std::function<void()> task) {
  if (stopping_.load()) return;
  asio::post(tasks_->pool, [task = std::move(task)] { run_guarded(task); });
}

void ThreadPoolRuntime::spawn_blocking(std::function<void()> job) {
  if (stopping_.load()) return;
  blocking_.post([job = std::move(job)] { run_guarded(job); });
}

std::shared_ptr<Timer> ThreadPoolRuntime::start_timer(std::chrono::milliseconds delay,
                                                      std::function<void()> task) {
  std::lock_guard lock(timers_mutex_);
  if (stopping_.load()) return std::make_shared<InertTimer>();
  auto timer = std::make_shared<AsioTimer>(tasks_->pool);
  timer->start(timer, delay, std::move(task));
  // Forget the timers that have fired, so the list stays as long as the pending ones.
  std::erase_if(timers_, [](const std::weak_ptr<AsioTimer>& weak) { return weak.expired(); });
  timers_.push_back(timer);
  return timer;
}

}  // namespace sentrel::platform
