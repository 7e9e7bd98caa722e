#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include "fakes/fake_tools.h"
#include "platform/runtime.h"
#include "util/poisonable.h"
#include "util/posix_process_runner.h"
#include "util/thread_pool_runtime.h"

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

TEST(RunBlocking, AnswersTheJobOrItsFailure) {
  util::ThreadPoolRuntime runtime(1, 1);
  EXPECT_EQ(platform::run_blocking(runtime, [] { return 42; }).value(), 42);
  const auto failed = platform::run_blocking(runtime, []() -> int { throw std::runtime_error("boom"); });
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("boom"), std::string::npos);
  EXPECT_TRUE(platform::run_blocking(runtime, [] {}));
}

TEST(PosixProcessRunner, CapturesStreamsExitCodesAndStartFailures) {
  testing::FakeTools tools;
  tools.add("speaker", "printf 'out:%s' \"$1\"; printf 'err\\n' >&2; exit 3");
  tools.add("killer", "kill -9 $$");
  util::PosixProcessRunner runner;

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
  util::PosixProcessRunner runner;
  const auto result = runner.run("chatty", {});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->out.size(), 300000u);
  EXPECT_EQ(result->err.size(), 300000u);
}

}  // namespace
}  // namespace sentrel
