#include "engine/protection_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/app_state.h"
#include "engine/engine_test_support.h"
#include "engine/protection_state.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_tools.h"
#include "fakes/stored_state.h"
#include "fakes/temp_home.h"
#include "platform/posix/posix_process_runner.h"
#include "store/app_store.h"
#include "store/settings.h"

namespace sentrel::engine {
namespace {

using Events = std::vector<std::string>;
using std::chrono::milliseconds;

constexpr std::uint64_t kStart = 1'700'000'000'000;  // a multiple of 4000: heartbeat line 2

// Runs tools for real and calls a hook whenever a program is started, so a test can act
// in the middle of a check.
class HookedRunner final : public platform::ProcessRunner {
 public:
  std::function<void(const std::string&)> on_run;
  [[nodiscard]] Result<platform::ProcessOutput> run(const std::string& program,
                                                    const std::vector<std::string>& args) override {
    if (on_run) on_run(program);
    return real_.run(program, args);
  }
  [[nodiscard]] Status spawn_detached(const std::string& program,
                                      const std::vector<std::string>& args) override {
    return real_.spawn_detached(program, args);
  }

 private:
  platform::PosixProcessRunner real_;
};

class LoopTest : public ::testing::Test {
 protected:
  LoopTest() {
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, kStart);
    app_.runtime_ = std::make_unique<testing::FakeTimerRuntime>(
        *clock_, std::make_unique<testing::InlineRuntime>());
    runner_ = &testing::install<HookedRunner>(app_.processes_);
    app_.set_store(store::AppStore::open().value());
    // A quick local check: low sensitivity, a plain application, an empty clipboard.
    tools_.add("screencapture", "for a; do last=$a; done; printf 'frame' > \"$last\"");
    tools_.add("osascript", "printf 'Finder\\n'");
    tools_.add("pbpaste", "exit 0");
    settings([](store::SentrelSettings& s) { s.sensitivity = "low"; });
    interval(2000);
    state().protection_on = true;
  }

  AppState& state() { return *app_.state(); }
  void settings(const std::function<void(store::SentrelSettings&)>& change) {
    testing::change_settings(app_.keychain(), change);
  }
  void interval(std::uint64_t ms) { (*state().screen_watch.lock())->cycle_interval_ms = ms; }

  // Runs the loop on this thread, moving the fake clock on from each of its sleeps to the
  // next pass; protection is turned off after `sleeps` sleeps (and `each_sleep` runs
  // after every sleep, with the number of sleeps so far, before the next pass).
  void run_loop(std::size_t sleeps, std::function<void(std::size_t)> each_sleep = nullptr) {
    spawn_loop(app_, ++state().loop_generation);
    run_sleeps(sleeps, std::move(each_sleep));
  }
  void run_sleeps(std::size_t sleeps, std::function<void(std::size_t)> each_sleep = nullptr) {
    std::size_t count = 0;
    while (const auto delay = clock_->advance_to_next_timer()) {
      ++count;
      sleeps_.push_back(*delay);
      events_at_sleep_.push_back(app_.events().size());
      if (each_sleep) each_sleep(count);
      if (count == sleeps) state().protection_on = false;
      clock_->run_due_timers();
      ASSERT_LT(count, 1000u) << "the loop does not end";
    }
  }

  std::vector<store::Thought> heartbeats() {
    std::vector<store::Thought> out;
    for (const auto& event : app_.events_named("sentrel:thought")) {
      const auto payload = event.json();
      if (payload["heartbeat"].get<bool>()) {
        out.push_back({"", payload["icon"], payload["text"], payload["ts"], true});
      }
    }
    return out;
  }
  std::size_t checks() { return tools_.calls("osascript").size(); }

  testing::TempHome home_;
  testing::FakeTools tools_;
  testing::RecordingAppHandle app_;
  testing::FakeClock* clock_ = nullptr;
  HookedRunner* runner_ = nullptr;
  std::vector<milliseconds> sleeps_;
  std::vector<std::size_t> events_at_sleep_;
};

TEST_F(LoopTest, ChecksAtOnceThenSleepsTheIntervalAfterEachCheck) {
  std::size_t checks_before_first_sleep = 0;
  run_loop(3, [&](std::size_t n) {
    if (n == 1) checks_before_first_sleep = checks();
  });
  EXPECT_EQ(checks_before_first_sleep, 1u);
  EXPECT_EQ(checks(), 3u);
  EXPECT_EQ(sleeps_, (std::vector<milliseconds>{milliseconds(2000), milliseconds(2000),
                                                milliseconds(2000)}));
  // The pass that finds protection off ends without a word.
  EXPECT_EQ(app_.events().size(), events_at_sleep_.back());
}

TEST_F(LoopTest, ANewIntervalAppliesFromTheNextPassAndNeverBelowTheFloor) {
  interval(10);
  run_loop(3, [&](std::size_t n) {
    if (n == 1) interval(5000);
  });
  EXPECT_EQ(sleeps_, (std::vector<milliseconds>{milliseconds(1000), milliseconds(5000),
                                                milliseconds(5000)}));
}

TEST_F(LoopTest, SnoozeSkipsChecksUntilItEndsThenChecksInTheSamePass) {
  **state().snooze_until_ms.lock() = kStart + 5000;
  run_loop(4);
  const Events events = testing::describe_all(app_.events());
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(Events(events.begin(), events.begin() + 6),
            (Events{"state snoozed / snoozed", "state snoozed / snoozed", "state snoozed / snoozed",
                    "state active", "thought shield Snooze ended \xe2\x80\x94 protection back on.",
                    "thought eye Looking at Finder."}));
  EXPECT_EQ(**state().snooze_until_ms.lock(), std::nullopt);
  EXPECT_EQ(checks(), 1u);  // the pass at +6000; the one at +8000 found protection off
  EXPECT_TRUE(heartbeats().empty());
}

TEST_F(LoopTest, PausedSkipsChecksButKeepsTheHeartbeatByTheClock) {
  settings([](store::SentrelSettings& s) { s.paused = true; });
  interval(1000);
  run_loop(12);
  EXPECT_EQ(checks(), 0u);
  const auto lines = heartbeats();
  ASSERT_EQ(lines.size(), 3u);
  const std::uint64_t times[] = {kStart, kStart + 4000, kStart + 8000};
  const std::string texts[] = {"Listening for new devices on your network.", "All clear so far.",
                               "Local checks running, nothing to report."};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].ts, times[i]);
    EXPECT_EQ(lines[i].text, texts[i]);
  }
  EXPECT_EQ(lines[0].icon, "network");
  // Heartbeats are not real thoughts.
  EXPECT_EQ(**state().last_thought_ms.lock(), 0u);
}

TEST_F(LoopTest, AHeartbeatWaitsForQuietAfterARealThought) {
  settings([](store::SentrelSettings& s) { s.paused = true; });
  interval(1000);
  run_loop(8, [&](std::size_t n) {
    if (n == 4) emit_thought(app_, "info", "Clipboard link checked.", false);  // at +4000
  });
  const auto lines = heartbeats();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].ts, kStart);
  EXPECT_EQ(lines[1].ts, kStart + 6000);  // +4000 and +5000 were too soon after the thought
  EXPECT_EQ(lines[1].text, "All clear so far.");
}

TEST_F(LoopTest, AStopDuringAPassLetsItFinishThenEndsTheLoopWithoutSleeping) {
  runner_->on_run = [&](const std::string& program) {
    if (program == "osascript") state().protection_on = false;
  };
  run_loop(100);
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_EQ(clock_->pending_timers(), 0u);
  const Events events = testing::describe_all(app_.events());
  // The check completes (announcing no "active", since protection is off by then).
  EXPECT_EQ(events, (Events{"thought eye Looking at Finder.",
                            "thought ok Local check passed \xe2\x80\x94 nothing suspicious.",
                            "verdict safe", "status green frames=1 alerts=0"}));
}

TEST_F(LoopTest, AStopEndsASleepingLoopAtOnce) {
  launch_loop(app_);
  EXPECT_EQ(clock_->run_due_timers(), 1u);  // the first pass, at once
  ASSERT_EQ(clock_->pending_timers(), 1u);  // asleep until the next one
  const std::size_t events = app_.events().size();
  state().protection_on = false;
  end_loop(app_);
  EXPECT_EQ(clock_->pending_timers(), 0u);
  clock_->advance(10 * 60'000);
  EXPECT_EQ(app_.events().size(), events);
  EXPECT_EQ(checks(), 1u);
}

TEST_F(LoopTest, APoisonedCounterLockEndsTheLoopWithoutAWord) {
  testing::poison(state().screen_watch);
  run_loop(100);
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_EQ(checks(), 0u);
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(LoopTest, PoisonedSnoozeAndLastThoughtLocksFallBack) {
  // A snooze that would still run reads as none once its lock is poisoned, and a
  // poisoned last-thought time counts as long quiet.
  **state().snooze_until_ms.lock() = kStart + 60'000;
  testing::poison(state().snooze_until_ms);
  testing::poison(state().last_thought_ms);
  run_loop(1);
  const Events events = testing::describe_all(app_.events());
  EXPECT_EQ(checks(), 1u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "state snoozed / snoozed"), 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "thought eye Looking at Finder.");
  // The heartbeat follows the check's own thoughts at once.
  EXPECT_EQ(events.back(), "thought network Listening for new devices on your network.");
  ASSERT_EQ(heartbeats().size(), 1u);
  EXPECT_EQ(heartbeats()[0].ts, kStart);
}

TEST_F(LoopTest, ALoopOfAnOlderGenerationEndsAtItsNextPass) {
  run_loop(100, [&](std::size_t n) {
    if (n == 1) ++state().loop_generation;  // a newer loop was launched meanwhile
  });
  EXPECT_EQ(sleeps_.size(), 1u);
  EXPECT_TRUE(state().protection_on.load());
  EXPECT_EQ(app_.events().size(), events_at_sleep_.back());
}

TEST_F(LoopTest, AQuickStopAndStartLeavesOneLoopRunning) {
  settings([](store::SentrelSettings& s) { s.paused = true; });
  launch_loop(app_);
  clock_->run_due_timers();
  ASSERT_EQ(clock_->pending_timers(), 1u);
  // sentrel_stop, then sentrel_start before the first loop's next pass: the flag alone
  // would let the first loop carry on, so the start ends it.
  state().protection_on = false;
  if (!state().protection_on.exchange(true)) launch_loop(app_);
  EXPECT_EQ(clock_->pending_timers(), 1u);  // only the new loop's first pass
  run_sleeps(30);
  // One loop: each pass set exactly one timer for the next.
  EXPECT_EQ(sleeps_.size(), 30u);
  EXPECT_EQ(sleeps_.front(), milliseconds(0));
  EXPECT_EQ(std::count(sleeps_.begin(), sleeps_.end(), milliseconds(2000)), 29);
  EXPECT_EQ(state().loop_generation.load(), 2u);
}

TEST_F(LoopTest, ALoopStartedDuringAnOlderLoopsCheckEndsTheOlderOneAfterTheCheck) {
  bool restarted = false;
  runner_->on_run = [&](const std::string& program) {
    // The first check is under way when protection is stopped and started again.
    if (program != "osascript" || restarted) return;
    restarted = true;
    state().protection_on = false;
    if (!state().protection_on.exchange(true)) launch_loop(app_);
  };
  run_loop(3);
  // The older loop finished its check and did not sleep: after it, only the new loop's
  // passes followed, one timer each.
  EXPECT_EQ(sleeps_,
            (std::vector<milliseconds>{milliseconds(0), milliseconds(2000), milliseconds(2000)}));
  EXPECT_EQ(checks(), 3u);  // the older loop's and two of the new one's
}

}  // namespace
}  // namespace sentrel::engine
