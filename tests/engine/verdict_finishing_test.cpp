#include "engine/verdict_finishing.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/app_state.h"
#include "engine/engine_test_support.h"
#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"
#include "store/app_store.h"

namespace sentrel::engine {
namespace {

using Events = std::vector<std::string>;

store::Verdict model_verdict(std::string verdict, bool intervene) {
  store::Verdict v;
  v.id = "6f1c1a52-2f3e-4c55-9a43-0d5c8f1e2b77";
  v.ts = 1'700'000'000'000;
  v.verdict = std::move(verdict);
  v.confidence = intervene ? 0.93 : 0.6;
  v.category = "phishing_login";
  v.summary = "This login page imitates your bank.";
  v.recommended_action = "Close this tab \xe2\x80\x94 don't type your password.";
  v.evidence = {"lookalike domain"};
  v.intervene = intervene;
  v.source = "auto";
  v.engine = "cloud";
  v.model = "qwen/qwen3-vl-8b-instruct";
  return v;
}

class FinishingTest : public ::testing::Test {
 protected:
  FinishingTest() {
    spy_ = &testing::install<testing::SpyRunner>(app_.processes_);
    app_.set_store(store::AppStore::open().value());
    tools_.add("say", "exit 0");
  }
  AppState& state() { return *app_.state(); }
  void finish(store::Verdict verdict) {
    finalize_verdict(app_, app_.store(), state(), settings_, std::move(verdict));
  }
  std::vector<std::vector<std::string>> spoken() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& start : spy_->detached()) {
      if (start.program == "say") out.push_back(start.args);
    }
    return out;
  }
  std::uint64_t counter(std::uint64_t ScreenWatchState::*field) {
    return (**state().screen_watch.lock()).*field;
  }

  testing::TempHome home_;
  testing::FakeTools tools_;
  testing::RecordingAppHandle app_;
  testing::SpyRunner* spy_ = nullptr;
  store::SentrelSettings settings_;
};

TEST_F(FinishingTest, SafeVerdictIsCountedShownAndBadged) {
  finish(model_verdict("safe", false));
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{"thought ok This login page imitates your bank.", "verdict safe",
                    "status green frames=1 alerts=0"}));
  EXPECT_TRUE(app_.notifications().empty());
  EXPECT_TRUE(app_.window_calls().empty());
  EXPECT_TRUE(app_.store()->recent_alerts(10)->empty());
  EXPECT_TRUE(spoken().empty());
}

TEST_F(FinishingTest, SuspiciousVerdictIsStoredAndNotified) {
  const store::Verdict verdict = model_verdict("suspicious", false);
  finish(verdict);
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{"thought warn This login page imitates your bank.", "verdict suspicious",
                    "alert suspicious", "status amber frames=1 alerts=1"}));
  EXPECT_EQ(app_.events_named("sentrel:verdict")[0].payload, store::to_json(verdict));
  const auto stored = app_.store()->recent_alerts(10).value();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].acted, "none");
  EXPECT_EQ(app_.events_named("sentrel:alert")[0].payload, store::to_json(stored[0]));
  EXPECT_EQ(app_.notifications(), (std::vector<std::pair<std::string, std::string>>{
                                      {"NORVA Cybersecurity Agent \xe2\x80\x94 heads up",
                                       "This login page imitates your bank."}}));
  EXPECT_EQ(counter(&ScreenWatchState::alert_counter), 1u);
}

TEST_F(FinishingTest, ConfidentDangerRaisesTheOverlayAndSpeaks) {
  finish(model_verdict("danger", true));
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{"thought bad This login page imitates your bank.", "verdict danger",
                    "alert danger", "breakglass danger", "status red frames=1 alerts=1"}));
  EXPECT_EQ(app_.window_calls(), (std::vector<std::string>{"show:overlay", "focus:overlay"}));
  EXPECT_EQ(app_.notifications(), (std::vector<std::pair<std::string, std::string>>{
                                      {"NORVA Cybersecurity Agent \xe2\x80\x94 danger",
                                       "This login page imitates your bank."}}));
  // The em dash is dropped; the spoken text is not trimmed.
  EXPECT_EQ(spoken(),
            (std::vector<std::vector<std::string>>{{"Close this tab  don't type your password."}}));
}

TEST_F(FinishingTest, DangerWithoutInterventionStopsAtTheNotification) {
  finish(model_verdict("danger", false));
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{"thought bad This login page imitates your bank.", "verdict danger",
                    "alert danger", "status red frames=1 alerts=1"}));
  EXPECT_EQ(app_.notifications().size(), 1u);
  EXPECT_TRUE(app_.window_calls().empty());
  EXPECT_TRUE(spoken().empty());
}

TEST_F(FinishingTest, VerdictWordsAreComparedExactly) {
  finish(model_verdict("Danger", true));
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{"thought ok This login page imitates your bank.", "verdict Danger",
                    "status green frames=1 alerts=0"}));
  EXPECT_TRUE(app_.notifications().empty());
  EXPECT_TRUE(spoken().empty());
}

TEST_F(FinishingTest, AStoreFailureIsReportedAndTheWarningStillGoesOut) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home_.data_dir() / "sentrel.sqlite3").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE alerts", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ::testing::internal::CaptureStderr();
  finish(model_verdict("danger", true));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sentrel: failed to persist alert: insert alert: no such table: alerts\n");
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{"thought bad This login page imitates your bank.", "verdict danger",
                    "breakglass danger", "status red frames=1 alerts=0"}));
  EXPECT_EQ(app_.notifications().size(), 1u);
  EXPECT_EQ(app_.window_calls(), (std::vector<std::string>{"show:overlay", "focus:overlay"}));
  EXPECT_EQ(counter(&ScreenWatchState::alert_counter), 0u);
}

TEST_F(FinishingTest, WithoutAnOverlayWindowTheBreakglassEventStillGoesOut) {
  app_.set_window("overlay", false, false);
  app_.fail_notifications(true);
  finish(model_verdict("danger", true));
  EXPECT_TRUE(app_.window_calls().empty());
  EXPECT_EQ(app_.events_named("sentrel:breakglass").size(), 1u);
  EXPECT_EQ(spoken().size(), 1u);
}

TEST_F(FinishingTest, SpeechIsFilteredCutAndSkippedWhenEmptyOrOff) {
  using Args = std::vector<std::string>;
  const std::string letters(500, 'a');
  const struct {
    std::string action;
    bool voice;
    std::optional<Args> say;  // the arguments `say` is started with, if it is
  } cases[] = {
      {"Stop! Don't pay, call IT-support now?", true,
       Args{"Stop! Don't pay, call IT-support now?"}},
      {"*** ### $$$ \xe2\x80\x94 @@@", true, std::nullopt},
      {letters, true, Args{std::string(240, 'a')}},
      {"\xc3\x89vitez \xe2\x84\x96"
       "5 \xe2\x91\xa0 \xe4\xb8\xad",
       true, Args{"\xc3\x89vitez 5 \xe2\x91\xa0 \xe4\xb8\xad"}},
      // Words that would read as options are marked as the text.
      {"-o out.aiff Close the tab.", true, Args{"--", "-o out.aiff Close the tab."}},
      {"Close the tab.", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::size_t before = spoken().size();
    settings_.voice_alerts = c.voice;
    store::Verdict verdict = model_verdict("danger", true);
    verdict.recommended_action = c.action;
    finish(verdict);
    const auto now_spoken = spoken();
    if (c.say) {
      ASSERT_EQ(now_spoken.size(), before + 1) << c.action;
      EXPECT_EQ(now_spoken.back(), *c.say);
    } else {
      EXPECT_EQ(now_spoken.size(), before) << c.action;
    }
  }
}

TEST_F(FinishingTest, APoisonedCounterLockSkipsOnlyTheCounts) {
  testing::poison(state().screen_watch);
  finish(model_verdict("suspicious", false));
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{"thought warn This login page imitates your bank.", "verdict suspicious",
                    "alert suspicious", "status amber frames=0 alerts=0"}));
  EXPECT_EQ(app_.store()->recent_alerts(10)->size(), 1u);
}

}  // namespace
}  // namespace sentrel::engine
