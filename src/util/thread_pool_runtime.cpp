#include "util/thread_pool_runtime.h"

#include <cstdio>
#include <exception>
#include <thread>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include "util/clock.h"

namespace sentrel::util {

struct ThreadPoolRuntime::Pools {
  Pools(std::size_t tasks, std::size_t blocking) : task_pool(tasks), blocking_pool(blocking) {}
  asio::thread_pool task_pool;
  asio::thread_pool blocking_pool;
};

namespace {

// A task that escapes with an exception must not take the whole process down with it;
// the failure is reported and the worker goes on.
std::function<void()> guarded(std::function<void()> work) {
  return [work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "sentrel: task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "sentrel: task failed\n");
    }
  };
}

}  // namespace

ThreadPoolRuntime::ThreadPoolRuntime(std::size_t task_threads, std::size_t blocking_threads)
    : pools_(std::make_unique<Pools>(task_threads, blocking_threads)) {}

ThreadPoolRuntime::~ThreadPoolRuntime() {
  pools_->task_pool.stop();
  pools_->blocking_pool.stop();
  pools_->task_pool.join();
  pools_->blocking_pool.join();
}

void ThreadPoolRuntime::spawn(std::function<void()> task) {
  asio::post(pools_->task_pool, guarded(std::move(task)));
}

void ThreadPoolRuntime::spawn_blocking(std::function<void()> job) {
  asio::post(pools_->blocking_pool, guarded(std::move(job)));
}

std::uint64_t SystemClock::unix_ms() { return util::unix_ms(); }

void SystemClock::sleep_for(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace sentrel::util
