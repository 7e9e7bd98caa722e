#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "util/result.h"

namespace sentrel::platform {

// A pending timer of the runtime.
class Timer {
 public:
  virtual ~Timer() = default;
  // After this returns the timer's task never starts (a task that already started runs
  // on). Safe from any thread, any number of times.
  virtual void cancel() = 0;
};

// The asynchronous runtime (command handlers, the protection loop, watchers, timers) and
// the blocking pool (check cycles, scans, chat streams). Work handed to either runs on
// their own threads; none of these calls waits. Tasks must not block: whatever waits
// (a child process, a request, a sleep) is a blocking job or a timer.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual void spawn(std::function<void()> task) = 0;
  virtual void spawn_blocking(std::function<void()> job) = 0;
  // Runs `task` as a task of the runtime once `delay` has passed, unless the timer is
  // cancelled first. The runtime keeps the timer going whether or not the caller keeps
  // the handle.
  virtual std::shared_ptr<Timer> start_timer(std::chrono::milliseconds delay,
                                             std::function<void()> task) = 0;
};

// What receives the outcome of asynchronous work.
template <class T>
using Completion = std::function<void(Result<T>)>;

namespace detail {

template <class Job>
auto outcome_of(Job& job) -> Result<std::invoke_result_t<Job&>> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Job&>>) {
      job();
      return {};
    } else {
      return job();
    }
  } catch (const std::exception& error) {
    return fail(std::string("job panicked: ") + error.what());
  } catch (...) {
    return fail("job panicked");
  }
}

// Carries a blocking job's outcome back to the runtime exactly once: when the job has
// run, or, when the job is dropped unrun, as a cancellation when the last copy goes.
template <class Value, class Then>
class Handoff {
 public:
  Handoff(Runtime& runtime, Then then) : runtime_(runtime), then_(std::move(then)) {}
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;
  ~Handoff() {
    if (!done_) finish(fail("job cancelled"));
  }

  void finish(Result<Value> outcome) {
    done_ = true;
    runtime_.spawn([then = std::move(then_), outcome = std::move(outcome)]() mutable {
      then(std::move(outcome));
    });
  }

 private:
  Runtime& runtime_;
  Then then_;
  bool done_ = false;
};

}  // namespace detail

// Runs `job` on the blocking pool and hands its outcome to `then` as a task of the
// runtime; no thread waits in between. A job that throws gives an error with the
// exception's description ("job panicked: ..."), a job dropped unrun "job cancelled";
// callers wrap both as "task failed: ...".
template <class Job, class Then>
void run_blocking(Runtime& runtime, Job job, Then then) {
  using Value = std::invoke_result_t<Job&>;
  auto handoff = std::make_shared<detail::Handoff<Value, Then>>(runtime, std::move(then));
  runtime.spawn_blocking([handoff = std::move(handoff), job = std::move(job)]() mutable {
    handoff->finish(detail::outcome_of(job));
  });
}

}  // namespace sentrel::platform
