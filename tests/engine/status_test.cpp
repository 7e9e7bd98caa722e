#include "engine/status.h"

#include <gtest/gtest.h>

#include "engine/app_state.h"
#include "engine/engine_test_support.h"
#include "fakes/temp_home.h"
#include "store/keychain_items.h"

namespace sentrel::engine {
namespace {

class StatusTest : public ::testing::Test {
 protected:
  AppState& state() { return *app_.state(); }
  store::SentrelStatus status() { return commands::build_status(state(), app_.keychain()); }

  testing::TempHome home_;
  testing::RecordingAppHandle app_;
};

TEST_F(StatusTest, BadgeFollowsTheVerdictAndWhetherProtectionRuns) {
  const struct {
    std::string verdict;
    bool protection_on;
    std::string badge;
  } cases[] = {
      {"safe", true, "amber"},   {"safe", false, "green"}, {"suspicious", false, "amber"},
      {"danger", false, "red"},  {"danger", true, "red"},  {"Danger", false, "green"},
      {"Danger", true, "amber"}, {"", true, "amber"},
  };
  for (const auto& c : cases) {
    app_.clear_recording();
    state().protection_on = c.protection_on;
    update_badge(app_, c.verdict);
    EXPECT_EQ(**state().badge_color.lock(), c.badge) << c.verdict;
    const auto events = app_.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "sentrel:status");
    EXPECT_EQ(events[0].payload, store::to_json(status()));
    EXPECT_EQ(events[0].json()["badge"], c.badge);
  }
}

TEST_F(StatusTest, StatusReadsTheCountersTheBadgeAndTheKeychain) {
  {
    auto watch = state().screen_watch.lock();
    (*watch)->started_at_ms = 1'700'000'000'000;
    (*watch)->cycle_interval_ms = 15000;
    (*watch)->frame_counter = 7;
    (*watch)->alert_counter = 3;
  }
  **state().badge_color.lock() = "red";
  state().protection_on = true;
  EXPECT_EQ(store::to_json(status()),
            R"({"active":true,"interval_ms":15000,"frames_captured":7,"alerts_count":3,)"
            R"("badge":"red","started_at":1700000000000,"signed_in":false})");

  // Any stored token counts as signed in; the service is not asked.
  ASSERT_TRUE(auth::keychain_set(app_.keychain(), auth::kBearerToken, "expired-token"));
  EXPECT_TRUE(status().signed_in);
}

TEST_F(StatusTest, PoisonedLocksFallBack) {
  state().protection_on = true;
  **state().badge_color.lock() = "amber";
  ASSERT_TRUE(auth::keychain_set(app_.keychain(), auth::kBearerToken, "token"));
  (*state().screen_watch.lock())->frame_counter = 9;
  testing::poison(state().screen_watch);
  EXPECT_EQ(store::to_json(status()),
            R"({"active":false,"interval_ms":8000,"frames_captured":0,"alerts_count":0,)"
            R"("badge":"amber","started_at":null,"signed_in":true})");

  testing::poison(state().badge_color);
  EXPECT_EQ(status().badge, "green");
  update_badge(app_, "danger");  // cannot store the colour, still announces the status
  ASSERT_EQ(app_.events_named("sentrel:status").size(), 1u);
  EXPECT_EQ(app_.events_named("sentrel:status")[0].json()["badge"], "green");
}

}  // namespace
}  // namespace sentrel::engine
