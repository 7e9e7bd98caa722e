#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "fakes/fake_platform.h"
#include "fakes/fake_tools.h"
#include "fakes/held_jobs.h"
#include "platform/posix/posix_process_runner.h"
#include "platform/runtime.h"
#include "platform/runtime/thread_pool_runtime.h"
#include "util/poisonable.h"

namespace sentrel {
namespace {

TEST(Poisonable, AThrowWhileHoldingPoisonsForGood) {
  Poisonable<int> counter(1);
  {
    auto guard = counter.lock();
    ASSERT_TRUE(guard);
    **guard = 2;
  }
  EXPECT_FALSE(counter.is_poisoned());
  try {
    auto guard = counter.lock();
    **guard = 3;
    throw std::runtime_error("fault while holding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(counter.is_poisoned());
  const auto again = counter.lock();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), kPoisonedLockText);
  EXPECT_FALSE(counter.lock());
}

TEST(Poisonable, ATakenGuardUnlocksEarly) {
  Poisonable<int> value(0);
  auto first = value.lock();
  ASSERT_TRUE(first);
  first->unlock();
  EXPECT_TRUE(value.lock());
}

// Waits for the outcome that asynchronous work hands to its completion.
template <class T>
class Outcome {
 public:
  platform::Completion<T> completion() {
    return [this](Result<T> outcome) {
      std::lock_guard lock(mutex_);
      outcome_ = std::move(outcome);
      arrived_.notify_all();
    };
  }
  std::optional<Result<T>> wait() {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(20), [this] { return outcome_.has_value(); });
    return outcome_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<Result<T>> outcome_;
};

TEST(RunBlocking, HandsTheJobsValueOrItsFailureToTheContinuation) {
  platform::ThreadPoolRuntime runtime(1, 1, 1);
  Outcome<int> value;
  platform::run_blocking(
      runtime, [] { return 42; }, value.completion());
  EXPECT_EQ(value.wait()->value(), 42);

  Outcome<int> thrown;
  platform::run_blocking(
      runtime, []() -> int { throw std::runtime_error("boom"); }, thrown.completion());
  EXPECT_EQ(thrown.wait()->error(), "job panicked: boom");

  Outcome<void> done;
  platform::run_blocking(
      runtime, [] {}, done.completion());
  EXPECT_TRUE(*done.wait());
}

TEST(RunBlocking, AJobDroppedUnrunIsACancellation) {
  struct Dropping final : platform::Runtime {
    void spawn(std::function<void()> task) override { task(); }
    void spawn_blocking(std::function<void()> /*job*/) override {}
    std::shared_ptr<platform::Timer> start_timer(std::chrono::milliseconds,
                                                 std::function<void()>) override {
      return std::make_shared<testing::InertTimer>();
    }
  } runtime;
  std::optional<Result<int>> outcome;
  platform::run_blocking(
      runtime, [] { return 1; }, [&](Result<int> r) { outcome = r; });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error(), "job cancelled");
}

TEST(ThreadPoolRuntime, TimersFireOnTheTaskPoolUnlessCancelled) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> fired;
  platform::ThreadPoolRuntime runtime(1, 1, 1);
  const auto note = [&](int which) {
    return [&, which] {
      std::lock_guard lock(mutex);
      fired.push_back(which);
      changed.notify_all();
    };
  };
  const auto cancelled = runtime.start_timer(std::chrono::milliseconds(20), note(1));
  cancelled->cancel();
  // The handle may be dropped: the runtime keeps the timer going.
  runtime.start_timer(std::chrono::milliseconds(40), note(2));
  runtime.start_timer(std::chrono::milliseconds(0), note(3));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return fired.size() >= 2; }));
  EXPECT_EQ(fired, (std::vector<int>{3, 2}));
}

TEST(ThreadPoolRuntime, ShuttingDownCancelsPendingTimersInsteadOfWaitingForThem) {
  bool ran = false;
  const auto started = std::chrono::steady_clock::now();
  {
    platform::ThreadPoolRuntime runtime(1, 1, 1);
    runtime.start_timer(std::chrono::hours(1), [&] { ran = true; });
  }
  // Far below the hour the timer had left: the runtime did not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_FALSE(ran);
}

TEST(ThreadPoolRuntime, TheBlockingPoolGrowsWhileJobsHoldItsThreads) {
  // Two kept threads, at most six: six jobs that wait to be released all run at once.
  platform::ThreadPoolRuntime runtime(1, 2, 6);
  testing::HeldJobs held(runtime, 6);
  EXPECT_TRUE(held.wait_until_running(6));
  EXPECT_LE(runtime.blocking_threads(), 6u);
}

TEST(PosixProcessRunner, CapturesStreamsExitCodesAndStartFailures) {
  testing::FakeTools tools;
  tools.add("speaker", "printf 'out:%s' \"$1\"; printf 'err\\n' >&2; exit 3");
  tools.add("killer", "kill -9 $$");
  platform::PosixProcessRunner runner;

  const auto spoken = runner.run("speaker", {"a b"});
  ASSERT_TRUE(spoken);
  EXPECT_EQ(spoken->out, "out:a b");
  EXPECT_EQ(spoken->err, "err\n");
  EXPECT_EQ(spoken->exit_code, 3);
  EXPECT_EQ(tools.calls("speaker"), (std::vector<std::vector<std::string>>{{"a b"}}));

  const auto killed = runner.run("killer", {});
  ASSERT_TRUE(killed);
  EXPECT_FALSE(killed->exit_code.has_value());

  const auto missing = runner.run("no-such-tool-anywhere", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
  EXPECT_FALSE(runner.spawn_detached("no-such-tool-anywhere", {}));
}

TEST(PosixProcessRunner, ReadsLargeOutputOnBothStreamsWithoutBlocking) {
  testing::FakeTools tools;
  tools.add("chatty", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2");
  platform::PosixProcessRunner runner;
  const auto result = runner.run("chatty", {});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->out.size(), 300000u);
  EXPECT_EQ(result->err.size(), 300000u);
}

}  // namespace
}  // namespace sentrel
