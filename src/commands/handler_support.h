#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/app_handle.h"
#include "platform/runtime.h"
#include "store/app_store.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::commands {

// The shared store. Error: "store unavailable" when the shell registered none.
[[nodiscard]] inline Result<std::shared_ptr<store::AppStore>> require_store(
    platform::AppHandle& app) {
  auto store = app.store();
  if (!store) return fail("store unavailable");
  return store;
}

// The check interval that protection runs with: clamped to 2000..120000 ms, the same rule
// for a start and for a settings save.
[[nodiscard]] std::uint64_t clamp_interval_ms(std::uint64_t interval_ms);

// Builds the status, emits it as "sentrel:status" and answers it.
store::SentrelStatus emit_status(platform::AppHandle& app);

// Runs a command's job on the blocking pool and hands its value to `done` on the
// runtime, without a thread waiting for it. Error: "task failed: " + cause when the job
// ends without a result.
template <class Job>
void run_task(platform::AppHandle& app, Job job,
              platform::Completion<std::invoke_result_t<Job&>> done) {
  using Value = std::invoke_result_t<Job&>;
  platform::run_blocking(app.runtime(), std::move(job),
                         [done = std::move(done)](Result<Value> joined) {
                           if (!joined) return done(fail("task failed: " + joined.error()));
                           done(std::move(joined));
                         });
}

// As run_task, for a job whose value is itself a Result: `done` receives the job's own
// value or error, or run_task's error.
template <class Job>
void run_fallible_task(platform::AppHandle& app, Job job,
                       platform::Completion<typename std::invoke_result_t<Job&>::value_type> done) {
  using Outcome = std::invoke_result_t<Job&>;
  run_task(app, std::move(job), [done = std::move(done)](Result<Outcome> joined) {
    if (!joined) return done(fail(joined.error()));
    done(std::move(*joined));
  });
}

// One manual check cycle as a command's job: the cycle's own outcome inside; the outer
// error is run_task's.
void run_manual_check(platform::AppHandle& app, platform::Completion<Result<store::Verdict>> done);

}  // namespace sentrel::commands
