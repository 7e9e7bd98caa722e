#include "engine/protection_state.h"

#include <gtest/gtest.h>

#include "engine/app_state.h"
#include "engine/engine_test_support.h"
#include "fakes/fake_clock.h"

namespace sentrel::engine {
namespace {

class ProtectionStateTest : public ::testing::Test {
 protected:
  ProtectionStateTest() {
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, 1'700'000'000'000);
  }
  AppState& state() { return *app_.state(); }

  testing::RecordingAppHandle app_;
  testing::FakeClock* clock_ = nullptr;
};

TEST_F(ProtectionStateTest, StatePayloadHasModeThenReason) {
  const struct {
    ProtectionMode mode;
    std::optional<std::string> reason;
    std::string json;
  } cases[] = {
      {ProtectionMode::Off, std::nullopt, R"({"mode":"off","reason":null})"},
      {ProtectionMode::Active, std::nullopt, R"({"mode":"active","reason":null})"},
      {ProtectionMode::LocalOnly, "scan budget", R"({"mode":"local_only","reason":"scan budget"})"},
      {ProtectionMode::Blind, "Screen Recording permission unavailable",
       R"({"mode":"blind","reason":"Screen Recording permission unavailable"})"},
      {ProtectionMode::Snoozed, "snoozed", R"({"mode":"snoozed","reason":"snoozed"})"},
  };
  for (const auto& c : cases) {
    app_.clear_recording();
    emit_state(app_, c.mode, c.reason);
    const auto events = app_.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "sentrel:state");
    EXPECT_EQ(events[0].payload, c.json);
  }
}

TEST_F(ProtectionStateTest, ThoughtsAreStoredTimedAndEmitted) {
  emit_thought(app_, "shield", "Protection on \xe2\x80\x94 watching.", false);
  const auto events = app_.events_named("sentrel:thought");
  ASSERT_EQ(events.size(), 1u);
  const auto thoughts = recent_thoughts(state());
  ASSERT_EQ(thoughts.size(), 1u);
  EXPECT_EQ(events[0].payload, store::to_json(thoughts[0]));
  EXPECT_EQ(thoughts[0].icon, "shield");
  EXPECT_EQ(thoughts[0].text, "Protection on \xe2\x80\x94 watching.");
  EXPECT_EQ(thoughts[0].ts, 1'700'000'000'000u);
  EXPECT_FALSE(thoughts[0].heartbeat);
  EXPECT_EQ(thoughts[0].id.size(), 36u);
  EXPECT_EQ(thoughts[0].id[14], '4');
  EXPECT_EQ(**state().last_thought_ms.lock(), 1'700'000'000'000u);
}

TEST_F(ProtectionStateTest, TheTrailKeepsTheLatestSixtyOldestFirst) {
  for (int i = 0; i < 61; ++i) emit_thought(app_, "info", "line " + std::to_string(i), false);
  const auto thoughts = recent_thoughts(state());
  ASSERT_EQ(thoughts.size(), 60u);
  EXPECT_EQ(thoughts.front().text, "line 1");
  EXPECT_EQ(thoughts.back().text, "line 60");
  EXPECT_EQ(app_.events_named("sentrel:thought").size(), 61u);
}

TEST_F(ProtectionStateTest, OnlyRealThoughtsMoveTheLastThoughtTime) {
  emit_thought(app_, "info", "real", false);
  clock_->advance(5000);
  emit_thought(app_, "eye", "heartbeat", true);
  EXPECT_EQ(**state().last_thought_ms.lock(), 1'700'000'000'000u);
  clock_->advance(1000);
  emit_thought(app_, "info", "real again", false);
  EXPECT_EQ(**state().last_thought_ms.lock(), 1'700'000'006'000u);
}

TEST_F(ProtectionStateTest, PoisonedLocksSkipTheBookkeepingButNotTheEvent) {
  testing::poison(state().last_thought_ms);
  emit_thought(app_, "info", "kept in the trail", false);
  EXPECT_EQ(recent_thoughts(state()).size(), 1u);

  testing::poison(state().thought_ring);
  emit_thought(app_, "info", "only emitted", false);
  EXPECT_TRUE(recent_thoughts(state()).empty());
  EXPECT_EQ(app_.events_named("sentrel:thought").size(), 2u);
}

}  // namespace
}  // namespace sentrel::engine
