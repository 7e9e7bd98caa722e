#include "commands/protection_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "command_call.h"
#include "command_fixture.h"
#include "command_test_support.h"
#include "engine/app_state.h"
#include "engine/protection_state.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"
#include "fakes/poisoned_lock.h"
#include "screen_tools.h"

namespace sentrel {
namespace {

using nlohmann::json;
using testing::invoke;

constexpr std::uint64_t kNow = 1'700'000'000'000;

// Tasks and blocking jobs run at once; timers wait for the fake clock, so a protection
// loop that a start launches (its first pass is a timer of no length) is counted by its
// generation without running.
class ProtectionCommandsTest : public testing::CommandTest {
 protected:
  ProtectionCommandsTest() {
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, kNow);
    app_.runtime_ = std::make_unique<testing::FakeTimerRuntime>(
        *clock_, std::make_unique<testing::InlineRuntime>());
    // The probe shot succeeds unless a test says otherwise.
    tools_.add("screencapture", "for last; do :; done; printf 'PNG' > \"$last\"");
  }

  Result<store::SentrelStatus> start(std::uint64_t interval_ms) {
    return testing::await_outcome<store::SentrelStatus>(
        [&](auto done) { commands::start_protection(app_, interval_ms, std::move(done)); });
  }
  ScreenWatchState watch() { return **app_.state()->screen_watch.lock(); }
  std::string badge() { return **app_.state()->badge_color.lock(); }
  std::uint64_t loops() { return app_.state()->loop_generation.load(); }

  testing::FakeTools tools_;
  testing::FakeClock* clock_ = nullptr;
};

TEST_F(ProtectionCommandsTest, StartClampsTheIntervalAndAnnouncesProtection) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 2000},
      {1999, 2000},
      {2000, 2000},
      {60'000, 60'000},
      {120'000, 120'000},
      {120'001, 120'000},
      {std::numeric_limits<std::uint64_t>::max(), 120'000},
  };
  for (const auto& [requested, stored] : cases) {
    SCOPED_TRACE(requested);
    app_.clear_recording();
    const auto status = start(requested);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(watch().cycle_interval_ms, stored);
    EXPECT_EQ(status->interval_ms, stored);
    EXPECT_TRUE(status->active);
    EXPECT_EQ(status->badge, "amber");
    EXPECT_EQ(status->started_at, kNow);
    ASSERT_EQ(app_.event_names(),
              (std::vector<std::string>{"sentrel:state", "sentrel:thought", "sentrel:status"}));
    const auto events = app_.events();
    EXPECT_EQ(events[0].payload, R"({"mode":"active","reason":null})");
    EXPECT_EQ(events[1].json()["icon"], "shield");
    EXPECT_EQ(events[1].json()["text"], "Protection on — watching your screen and network.");
    EXPECT_EQ(events[2].payload, store::to_json(*status));
  }
  // Only the first start turned the flag on, so only one loop was started.
  EXPECT_EQ(loops(), 1u);
}

TEST_F(ProtectionCommandsTest, ASecondStartRestartsTheClockWithoutASecondLoop) {
  ASSERT_TRUE(start(5000));
  clock_->advance(7000);
  const auto again = start(9000);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->started_at, kNow + 7000);
  EXPECT_EQ(again->interval_ms, 9000u);
  EXPECT_EQ(loops(), 1u);

  // After a stop, a start spawns a loop again; the stop ended the first one at once.
  ASSERT_TRUE(commands::stop_protection(app_));
  EXPECT_EQ(clock_->pending_timers(), 0u);
  ASSERT_TRUE(start(5000));
  EXPECT_EQ(loops(), 2u);
  EXPECT_EQ(clock_->pending_timers(), 1u);
}

TEST_F(ProtectionCommandsTest, StartWithoutScreenRecordingIsOnButBlind) {
  tools_.add("screencapture", "exit 1");
  const auto status = start(8000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->active);
  EXPECT_EQ(status->badge, "amber");
  const auto events = app_.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].payload,
            R"({"mode":"blind","reason":"Screen Recording permission unavailable"})");
  EXPECT_EQ(events[1].json()["icon"], "warn");
  EXPECT_EQ(events[1].json()["text"],
            "Protection on, but I can't see the screen yet — grant Screen Recording.");
}

TEST_F(ProtectionCommandsTest, StopTurnsOffAndCanBeRepeated) {
  ASSERT_TRUE(start(30'000));
  for (int round = 0; round < 2; ++round) {  // on, then already off
    SCOPED_TRACE(round);
    app_.clear_recording();
    const auto status = commands::stop_protection(app_);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->active);
    EXPECT_EQ(status->started_at, std::nullopt);
    EXPECT_EQ(status->badge, "green");
    EXPECT_EQ(status->interval_ms, 30'000u);
    EXPECT_FALSE(app_.state()->protection_on.load());
    ASSERT_EQ(app_.event_names(),
              (std::vector<std::string>{"sentrel:state", "sentrel:thought", "sentrel:status"}));
    EXPECT_EQ(app_.events()[0].payload, R"({"mode":"off","reason":null})");
    EXPECT_EQ(app_.events()[1].json()["text"], "Protection turned off.");
  }
}

TEST_F(ProtectionCommandsTest, APoisonedCounterLockFailsStartAndStop) {
  testing::poison(app_.state()->screen_watch);
  const auto started = start(5000);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), std::string("lock: ") + kPoisonedLockText);
  EXPECT_FALSE(app_.state()->protection_on.load());
  EXPECT_EQ(loops(), 0u);
  EXPECT_TRUE(app_.events().empty());

  app_.state()->protection_on = true;
  const auto stop = commands::stop_protection(app_);
  EXPECT_EQ(stop.error(), std::string("lock: ") + kPoisonedLockText);
  EXPECT_FALSE(app_.state()->protection_on.load());
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(ProtectionCommandsTest, APoisonedBadgeLockIsNoError) {
  testing::poison(app_.state()->badge_color);
  const auto status = start(5000);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->badge, "green");  // the status falls back; start goes on
  EXPECT_TRUE(commands::stop_protection(app_));
}

TEST_F(ProtectionCommandsTest, SnoozeClampsAndAnnouncesWithoutAStatusEvent) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 1000}, {1000, 1000}, {90'000, 90'000}, {30ull * 86'400'000, 604'800'000}};
  for (const auto& [requested, applied] : cases) {
    SCOPED_TRACE(requested);
    app_.clear_recording();
    const auto status = commands::snooze(app_, requested);
    EXPECT_EQ(**app_.state()->snooze_until_ms.lock(), kNow + applied);
    EXPECT_FALSE(status.active);  // snoozing does not touch protection
    ASSERT_EQ(app_.event_names(), (std::vector<std::string>{"sentrel:state", "sentrel:thought"}));
    EXPECT_EQ(app_.events()[0].payload, R"({"mode":"snoozed","reason":"snoozed"})");
    EXPECT_EQ(app_.events()[1].json()["text"], "Snoozed — protection paused for a bit.");
  }
  // Start and stop leave the deadline alone.
  ASSERT_TRUE(start(5000));
  ASSERT_TRUE(commands::stop_protection(app_));
  EXPECT_EQ(**app_.state()->snooze_until_ms.lock(), kNow + 604'800'000);

  testing::poison(app_.state()->snooze_until_ms);
  app_.clear_recording();
  (void)commands::snooze(app_, 5000);
  EXPECT_EQ(app_.event_names(), (std::vector<std::string>{"sentrel:state", "sentrel:thought"}));
}

class ManualCheckTest : public testing::CommandTest {
 protected:
  testing::FakeTools tools_;
};

TEST_F(ManualCheckTest, ThoughtsAreAnsweredOldestFirstAtMostSixty) {
  for (int i = 1; i <= 61; ++i) engine::emit_thought(app_, "info", "t" + std::to_string(i), false);
  const json thoughts = invoke(app_, "sentrel_get_thoughts").result();
  ASSERT_EQ(thoughts.size(), 60u);
  EXPECT_EQ(thoughts.front()["text"], "t2");
  EXPECT_EQ(thoughts.back()["text"], "t61");
}

TEST_F(ManualCheckTest, WithoutScreenRecordingCheckNowFailsAndCaptureOnceAnswersNull) {
  tools_.add("screencapture", "exit 1");
  EXPECT_EQ(invoke(app_, "sentrel_check_now").reply.error(),
            "Screen Recording permission unavailable");
  EXPECT_EQ(invoke(app_, "sentrel_capture_once").reply.value(), "null");
}

TEST_F(ManualCheckTest, AJobThatEndsWithoutAResultIsATaskFailure) {
  app_.runtime_ = std::make_unique<testing::DroppingRuntime>();
  for (const char* name : {"sentrel_check_now", "sentrel_capture_once"}) {
    const auto outcome = invoke(app_, name);
    ASSERT_TRUE(outcome.answered) << name;
    EXPECT_EQ(outcome.reply.error().rfind("task failed: ", 0), 0u) << outcome.reply.error();
  }
}

TEST_F(ManualCheckTest, ASignedInCheckAnswersTheServiceVerdict) {
  sign_in();
  testing::install_screen_tools(tools_);
  testing::FakeService service;
  testing::answer_checks(service);
  for (const char* name : {"sentrel_check_now", "sentrel_capture_once"}) {
    const auto outcome = invoke(app_, name);
    ASSERT_TRUE(outcome.reply) << outcome.reply.error();
    const json verdict = outcome.result();
    EXPECT_EQ(verdict["verdict"], "safe");
    EXPECT_EQ(verdict["summary"], "Looks fine.");
    EXPECT_EQ(verdict["source"], "manual");
    EXPECT_EQ(verdict["engine"], "cloud");
  }
}

TEST_F(ManualCheckTest, StartedProtectionRunsTheLoopUntilStopped) {
  // Failing probe shots: every pass of the loop announces "blind" and fails its check.
  tools_.add("screencapture", "exit 1");
  auto& clock = testing::install<testing::FakeClock>(app_.clock_, kNow);
  app_.runtime_ = std::make_unique<testing::FakeTimerRuntime>(
      clock, std::make_unique<platform::ThreadPoolRuntime>(4, 4));
  ASSERT_TRUE(invoke(app_, "sentrel_start", json{{"interval_ms", 2000}}).reply);
  for (std::size_t pass = 1; pass <= 2; ++pass) {
    // The loop waits for its next pass (the first comes at once): let that time pass.
    ASSERT_TRUE(clock.wait_for_pending_timers(1));
    clock.advance(pass == 1 ? 0 : 2000);
    // The start's own "blind", then one from each pass.
    ASSERT_TRUE(app_.wait_for_events("sentrel:state", 1 + pass));
  }
  ASSERT_TRUE(clock.wait_for_pending_timers(1));
  ASSERT_TRUE(invoke(app_, "sentrel_stop").reply);
  // The stop ended the sleeping loop: no pass is left to come.
  EXPECT_EQ(clock.pending_timers(), 0u);
  const auto settled = app_.events().size();
  clock.advance(60'000);
  EXPECT_EQ(app_.events().size(), settled);
}

}  // namespace
}  // namespace sentrel
