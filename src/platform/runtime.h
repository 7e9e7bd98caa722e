#pragma once

#include <exception>
#include <functional>
#include <future>
#include <string>
#include <type_traits>
#include <utility>

#include "util/result.h"

namespace sentrel::platform {

// The asynchronous runtime (command handlers, the protection loop, watchers) and the
// blocking pool (check cycles, scans, chat streams). Work handed to either runs on its
// own threads; neither call waits.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual void spawn(std::function<void()> task) = 0;
  virtual void spawn_blocking(std::function<void()> job) = 0;
};

// Runs `job` on the blocking pool and waits for it. A job that ends by throwing gives
// an error with the exception's description (callers wrap it as "task failed: ...").
template <class Job>
auto run_blocking(Runtime& runtime, Job job) -> Result<std::invoke_result_t<Job>> {
  using Value = std::invoke_result_t<Job>;
  auto promise = std::make_shared<std::promise<Value>>();
  auto future = promise->get_future();
  // The job owns the only promise: a job that is dropped unrun breaks it, so the wait
  // below ends with an error instead of blocking for ever.
  runtime.spawn_blocking([promise = std::move(promise), job = std::move(job)]() mutable {
    try {
      if constexpr (std::is_void_v<Value>) {
        job();
        promise->set_value();
      } else {
        promise->set_value(job());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  try {
    if constexpr (std::is_void_v<Value>) {
      future.get();
      return {};
    } else {
      return future.get();
    }
  } catch (const std::future_error& error) {
    return fail(std::string("job cancelled: ") + error.what());
  } catch (const std::exception& error) {
    return fail(std::string("job panicked: ") + error.what());
  } catch (...) {
    return fail("job panicked");
  }
}

}  // namespace sentrel::platform
