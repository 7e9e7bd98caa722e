#include "engine/check_cycle.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/app_state.h"
#include "engine/engine_test_support.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"
#include "fakes/stored_state.h"
#include "fakes/temp_home.h"
#include "store/app_store.h"
#include "store/settings.h"

namespace sentrel::engine {
namespace {

using Events = std::vector<std::string>;
using testing::FakeService;
using testing::Reply;

constexpr std::uint64_t kNow = 1'700'000'000'000;
constexpr const char* kAnalyzePath = "/api/sentrel/analyze";
constexpr const char* kRefreshPath = "/api/extension/refresh";
constexpr const char* kOpenRouterPath = "/api/v1/chat/completions";

// The probe shot and the full capture both write a frame; sips writes a smaller one.
constexpr const char* kScreencapture = "for a; do last=$a; done; printf 'full-frame' > \"$last\"";
constexpr const char* kCaptureDenied =
    "for a; do last=$a; done; case \"$2\" in -R) printf 'probe' > \"$last\";; "
    "*) printf 'denied\\n' >&2; exit 1;; esac";

const std::string kEye = "thought eye Looking at Safari.";
const std::string kSpin = "thought spinning Something needs a closer look \xe2\x80\x94 escalating.";
const std::string kAnalyze = "egress https://api.norva.example/api/sentrel/analyze";
const std::string kSignedOut[] = {
    "auth-changed false", "state local_only / signed out",
    "thought warn Session expired \xe2\x80\x94 signed out, running local-only."};

const std::string kDangerAnswer =
    R"({"verdict":"danger","confidence":0.92,"category":"phishing_login","summary":"Fake bank login.",)"
    R"("recommended_action":"Close the tab.","evidence":["lookalike domain"]})";
const std::string kSafeAnswer =
    R"({"verdict":"safe","confidence":0.9,"category":"none","summary":"Looks fine.",)"
    R"("recommended_action":"No action needed.","evidence":[]})";
const std::string kOpenRouterAnswer =
    R"({"choices":[{"message":{"content":"{\"verdict\":\"suspicious\",\"confidence\":0.7,)"
    R"(\"summary\":\"Odd invoice.\"}"}}]})";

// Members are public: the outcome rows below arrange the world through them.
class CycleTest : public ::testing::Test {
 public:
  CycleTest() {
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, kNow);
    app_.runtime_ = std::make_unique<testing::InlineRuntime>();
    spy_ = &testing::install<testing::SpyRunner>(app_.processes_);
    app_.set_store(store::AppStore::open().value());
    tools_.add("screencapture", kScreencapture);
    tools_.add("osascript", "printf 'Safari\\n'");
    tools_.add("pbpaste", "exit 0");
    tools_.add("sips", "for a; do last=$a; done; printf 'small-frame' > \"$last\"");
    tools_.add("say", "exit 0");
    service_.on("HEAD", "/", Reply::text(200, ""));
  }

  AppState& state() { return *app_.state(); }
  void sign_in(const std::string& token = "token-1") { testing::sign_in(app_.keychain(), token); }
  void settings(const std::function<void(store::SentrelSettings&)>& change) {
    testing::change_settings(app_.keychain(), change);
  }
  void offline() { service_.on("HEAD", "/", Reply::text(503, "")); }
  std::optional<std::uint64_t> budget() { return **state().budget_reset_ms.lock(); }
  std::uint64_t frames() { return (*state().screen_watch.lock())->frame_counter; }
  std::uint64_t alerts() { return (*state().screen_watch.lock())->alert_counter; }
  std::string badge() { return **state().badge_color.lock(); }
  std::vector<testing::ReceivedRequest> requests_to(const std::string& path) {
    std::vector<testing::ReceivedRequest> out;
    for (auto& request : service_.requests()) {
      if (request.path() == path) out.push_back(request);
    }
    return out;
  }
  // Stored egress rows, oldest first: the endpoint, and the reason of a withheld capture.
  std::vector<std::string> egress_rows() {
    std::vector<std::string> out;
    auto rows = app_.store()->recent_egress(0).value();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      out.push_back(it->suppressed ? it->endpoint + " (suppressed: " + it->reason + ")"
                                   : it->endpoint);
    }
    return out;
  }

  testing::ScopedEnv no_env_key_{"OPENROUTER_API_KEY", std::nullopt};
  testing::TempHome home_;
  testing::FakeTools tools_;
  FakeService service_;
  testing::RecordingAppHandle app_;
  testing::FakeClock* clock_ = nullptr;
  testing::SpyRunner* spy_ = nullptr;
};

// One row of the outcome table: how the world looks, and everything the cycle must leave
// behind (events in order, the answer, counters, badge, egress rows, stored alerts).
struct Outcome {
  std::string name = "";
  std::string trigger = "";
  std::function<void(CycleTest&)> arrange = nullptr;
  Events events = {};
  std::optional<std::string> error = std::nullopt;  // none: the cycle answers a verdict
  std::uint64_t frames = 0;
  std::uint64_t alerts = 0;
  std::string badge = "green";
  std::vector<std::string> egress = {};
  std::size_t captures = 0;  // full captures, besides the permission probe
  std::function<void(CycleTest&, const Result<store::Verdict>&)> also = nullptr;
};

void PrintTo(const Outcome& row, std::ostream* out) {
  *out << row.name;
}

class CycleOutcomeTest : public CycleTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(CycleOutcomeTest, LeavesExactlyItsTrace) {
  const Outcome& row = GetParam();
  row.arrange(*this);
  app_.clear_recording();
  ::testing::internal::CaptureStderr();
  const Result<store::Verdict> result = run_cycle(app_, row.trigger);
  ::testing::internal::GetCapturedStderr();

  if (row.error) {
    ASSERT_FALSE(result) << store::to_json(*result);
    EXPECT_EQ(result.error(), *row.error);
  } else {
    ASSERT_TRUE(result) << result.error();
  }
  EXPECT_EQ(testing::describe_all(app_.events()), row.events);
  EXPECT_EQ(frames(), row.frames);
  EXPECT_EQ(alerts(), row.alerts);
  EXPECT_EQ(app_.store()->count(), row.alerts);
  EXPECT_EQ(badge(), row.badge);
  EXPECT_EQ(egress_rows(), row.egress);
  const auto shots = tools_.calls("screencapture");
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0][1], "-R");  // every cycle starts with the permission probe
  EXPECT_EQ(shots.size(), 1 + row.captures);
  if (row.also) row.also(*this, result);
}

void expect_canned(const Result<store::Verdict>& result, const std::string& source) {
  ASSERT_TRUE(result);
  EXPECT_EQ(result->verdict, "safe");
  EXPECT_EQ(result->engine, "local");
  EXPECT_EQ(result->source, source);
  EXPECT_EQ(result->summary, "Nothing suspicious detected on screen.");
}

const Outcome kOutcomes[] = {
    {.name = "NoScreenRecording",
     .trigger = "auto",
     .arrange = [](CycleTest& t) { t.tools_.add("screencapture", "exit 1"); },
     .events = {"state blind / Screen Recording permission unavailable",
                "thought warn Can't see your screen \xe2\x80\x94 grant Screen Recording to turn "
                "protection on."},
     .error = "Screen Recording permission unavailable",
     .also = [](CycleTest& t, const auto&) { EXPECT_TRUE(t.tools_.calls("osascript").empty()); }},

    {.name = "SuppressedPasswordManager",
     .trigger = "manual",
     .arrange =
         [](CycleTest& t) {
           t.tools_.add("osascript", "printf '1Password 7\\n'");
           t.sign_in();
         },
     .events = {"thought eye Looking at 1Password 7.", "egress screen-capture",
                "thought shield Capture suppressed: password manager in focus (1password 7).",
                "verdict safe"},
     .frames = 1,
     .egress = {"screen-capture (suppressed: password manager in focus (1password 7))"},
     .also =
         [](CycleTest& t, const auto& result) {
           EXPECT_EQ(result->source, "manual");
           EXPECT_EQ(result->engine, "local");
           EXPECT_EQ(result->summary, "Capture suppressed on a sensitive surface.");
           EXPECT_EQ(t.service_.request_count(), 0u);
         }},

    {.name = "SuppressedByClipboardLink",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.tools_.add("pbpaste", "printf 'Pay here: https://www.paypal.com/invoice?id=7 ok'");
         },
     .events = {kEye, "egress screen-capture",
                "thought shield Capture suppressed: banking site (paypal.com).", "verdict safe"},
     .frames = 1,
     .egress = {"screen-capture (suppressed: banking site (paypal.com))"},
     .also =
         [](CycleTest& t, const auto& result) {
           EXPECT_EQ(result->source, "auto");
           EXPECT_EQ(t.tools_.calls("pbpaste"), (std::vector<std::vector<std::string>>{{}}));
         }},

    {.name = "SecureInputSuppresses",
     .trigger = "auto",
     .arrange = [](CycleTest& t) { t.app_.permissions_->secure_input = true; },
     .events = {kEye, "egress screen-capture",
                "thought shield Capture suppressed: secure text input active.", "verdict safe"},
     .frames = 1,
     .egress = {"screen-capture (suppressed: secure text input active)"}},

    {.name = "LocalPass",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.settings([](auto& s) { s.sensitivity = "low"; });
           t.state().protection_on = true;
           t.tools_.add("pbpaste", "printf 'see https://docs.example.com/a'");
         },
     .events = {kEye, "thought ok Local check passed \xe2\x80\x94 nothing suspicious.",
                "state active", "verdict safe", "status amber frames=1 alerts=0"},
     .frames = 1,
     .badge = "amber",
     .also =
         [](CycleTest& t, const auto& result) {
           expect_canned(result, "auto");
           EXPECT_EQ(t.service_.request_count(), 0u);  // not even the connectivity probe
         }},

    {.name = "LocalPassAfterStop",
     .trigger = "auto",
     .arrange = [](CycleTest& t) { t.settings([](auto& s) { s.sensitivity = "low"; }); },
     .events = {kEye, "thought ok Local check passed \xe2\x80\x94 nothing suspicious.",
                "verdict safe", "status green frames=1 alerts=0"},
     .frames = 1},

    {.name = "LowSensitivityStillEscalatesABrandName",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.settings([](auto& s) { s.sensitivity = "low"; });
           t.tools_.add("osascript", "printf 'Google Chrome\\n'");
         },
     .events = {"thought eye Looking at Google Chrome.", kSpin,
                "state local_only / local-only protection",
                "thought info Local-only mode (local-only protection).", "verdict safe"},
     .frames = 1},

    {.name = "LocalOnlyOffline",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.offline();
         },
     .events = {kEye, kSpin, "state local_only / offline",
                "thought info Local-only mode (offline).", "verdict safe"},
     .frames = 1,
     .also = [](CycleTest&, const auto& result) { expect_canned(result, "auto"); }},

    {.name = "LocalOnlySignedOut",
     .trigger = "auto",
     .arrange = [](CycleTest&) {},
     .events = {kEye, kSpin, "state local_only / local-only protection",
                "thought info Local-only mode (local-only protection).", "verdict safe"},
     .frames = 1,
     .also =
         [](CycleTest& t, const auto&) {
           ASSERT_EQ(t.service_.requests().size(), 1u);
           EXPECT_EQ(t.service_.requests()[0].method, "HEAD");
           EXPECT_EQ(t.service_.requests()[0].host(), "norva.example");
         }},

    {.name = "ScanBudgetWinsOverOffline",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.offline();
           **t.state().budget_reset_ms.lock() = kNow + 60'000;
         },
     .events = {kEye, kSpin, "state local_only / scan budget",
                "thought info Local-only mode (scan budget).", "verdict safe"},
     .frames = 1},

    {.name = "ServiceVerdict",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           **t.state().budget_reset_ms.lock() = kNow - 1;  // passed: no longer applies
           t.service_.on("POST", kAnalyzePath, Reply::json(200, kDangerAnswer));
         },
     .events = {kEye, kSpin, kAnalyze, "state active", "thought bad Fake bank login.",
                "verdict danger", "alert danger", "breakglass danger",
                "status red frames=1 alerts=1"},
     .frames = 1,
     .alerts = 1,
     .badge = "red",
     .egress = {"https://api.norva.example/api/sentrel/analyze"},
     .captures = 1,
     .also =
         [](CycleTest& t, const auto& result) {
           EXPECT_EQ(result->verdict, "danger");
           EXPECT_EQ(result->source, "auto");
           EXPECT_EQ(result->engine, "cloud");
           EXPECT_TRUE(result->intervene);
           EXPECT_EQ(t.budget(), std::nullopt);
           const auto sent = t.requests_to(kAnalyzePath);
           ASSERT_EQ(sent.size(), 1u);
           EXPECT_EQ(sent[0].header("Authorization"), "Bearer token-1");
           // redact_pii is on by default: the downscaled frame goes out.
           EXPECT_EQ(sent[0].body, R"({"context":{"active_app":"Safari"},"persona":"enterprise",)"
                                   R"("screenshot":"data:image/png;base64,c21hbGwtZnJhbWU="})");
           EXPECT_EQ(t.app_.window_calls(),
                     (std::vector<std::string>{"show:overlay", "focus:overlay"}));
           ASSERT_EQ(t.spy_->detached().size(), 1u);
           EXPECT_EQ(t.spy_->detached()[0].args, std::vector<std::string>{"Close the tab."});
         }},

    {.name = "RateLimitedManual",
     .trigger = "manual",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.service_.on("POST", kAnalyzePath, Reply::json(429, R"({"resetAt":1700000100000})"));
         },
     .events = {kEye, kSpin, kAnalyze, "state local_only / scan budget",
                "thought info Scan budget used \xe2\x80\x94 local-only until it resets."},
     .egress = {"https://api.norva.example/api/sentrel/analyze"},
     .captures = 1,
     .also =
         [](CycleTest& t, const auto& result) {
           expect_canned(result, "auto");
           EXPECT_EQ(t.budget(), 1'700'000'100'000u);
         }},

    {.name = "RateLimitedWithoutResetWaitsAnHour",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.service_.on("POST", kAnalyzePath, Reply::json(429, ""));
         },
     .events = {kEye, kSpin, kAnalyze, "state local_only / scan budget",
                "thought info Scan budget used \xe2\x80\x94 local-only until it resets."},
     .egress = {"https://api.norva.example/api/sentrel/analyze"},
     .captures = 1,
     .also = [](CycleTest& t, const auto&) { EXPECT_EQ(t.budget(), kNow + 3'600'000); }},

    {.name = "RefreshFailed",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.service_.on("POST", kAnalyzePath, Reply::json(401, ""));
           t.service_.on("POST", kRefreshPath, Reply::json(500, ""));
         },
     .events = {kEye, kSpin, kAnalyze, kSignedOut[0], kSignedOut[1], kSignedOut[2]},
     .error = "auth refresh failed",
     .egress = {"https://api.norva.example/api/sentrel/analyze"},
     .captures = 1,
     .also =
         [](CycleTest& t, const auto&) {
           EXPECT_EQ(t.app_.keychain_->item_count(), 0u);
           EXPECT_EQ(t.requests_to(kRefreshPath).size(), 1u);
         }},

    {.name = "RefreshedThenRateLimited",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.service_.once("POST", kAnalyzePath, Reply::json(401, ""));
           t.service_.on("POST", kAnalyzePath, Reply::json(429, ""));
           t.service_.on("POST", kRefreshPath, Reply::json(200, R"({"token":"token-2"})"));
         },
     .events = {kEye, kSpin, kAnalyze, kAnalyze, kSignedOut[0], kSignedOut[1], kSignedOut[2]},
     .error = "auth refresh failed",
     .egress = {"https://api.norva.example/api/sentrel/analyze",
                "https://api.norva.example/api/sentrel/analyze"},
     .captures = 1,
     .also =
         [](CycleTest& t, const auto&) {
           EXPECT_EQ(t.app_.keychain_->item_count(), 0u);
           const auto sent = t.requests_to(kAnalyzePath);
           ASSERT_EQ(sent.size(), 2u);
           EXPECT_EQ(sent[1].header("Authorization"), "Bearer token-2");
           EXPECT_EQ(sent[1].body, sent[0].body);  // the same frame, sent again
           EXPECT_EQ(t.budget(), std::nullopt);
         }},

    {.name = "RefreshedThenVerdict",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.service_.once("POST", kAnalyzePath, Reply::json(401, ""));
           t.service_.on("POST", kAnalyzePath, Reply::json(200, kSafeAnswer));
           t.service_.on("POST", kRefreshPath, Reply::json(200, R"({"token":"token-2"})"));
         },
     .events = {kEye, kSpin, kAnalyze, kAnalyze, "state active", "thought ok Looks fine.",
                "verdict safe", "status green frames=1 alerts=0"},
     .frames = 1,
     .egress = {"https://api.norva.example/api/sentrel/analyze",
                "https://api.norva.example/api/sentrel/analyze"},
     .captures = 1,
     .also =
         [](CycleTest& t, const auto& result) {
           EXPECT_EQ(result->engine, "cloud");
           EXPECT_EQ(t.app_.keychain_->peek("bearer-token"), "token-2");
           EXPECT_EQ(t.app_.keychain_->peek("account-email"), "ana@example.com");
           EXPECT_EQ(t.app_.keychain_->peek("account-name"), "Ana");
           const auto refresh = t.requests_to(kRefreshPath);
           ASSERT_EQ(refresh.size(), 1u);
           EXPECT_EQ(refresh[0].header("Authorization"), "Bearer token-1");
         }},

    {.name = "ServiceFailure",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.service_.on("POST", kAnalyzePath, Reply::text(500, "upstream down"));
         },
     .events = {kEye, kSpin, kAnalyze},
     .error = "proxy error 500: upstream down",
     .egress = {"https://api.norva.example/api/sentrel/analyze"},
     .captures = 1},

    {.name = "CaptureFailure",
     .trigger = "auto",
     .arrange =
         [](CycleTest& t) {
           t.sign_in();
           t.tools_.add("screencapture", kCaptureDenied);
         },
     .events = {kEye, kSpin},
     .error = "screencapture returned non-zero: denied\n",
     .captures = 1,
     .also = [](CycleTest& t, const auto&) { EXPECT_TRUE(t.requests_to(kAnalyzePath).empty()); }},

    {.name = "DirectVerdict",
     .trigger = "manual",
     .arrange =
         [](CycleTest& t) {
           t.settings([](auto& s) {
             s.sensitivity = "low";  // never keeps a manual check local
             s.openrouter_key = "or-key";
             s.redact_pii = false;
           });
           t.service_.on("POST", kOpenRouterPath, Reply::json(200, kOpenRouterAnswer));
         },
     .events = {kEye, kSpin, "egress openrouter", "thought warn Odd invoice.", "verdict suspicious",
                "alert suspicious", "status amber frames=1 alerts=1"},
     .frames = 1,
     .alerts = 1,
     .badge = "amber",
     .egress = {"openrouter"},
     .captures = 1,
     .also =
         [](CycleTest& t, const auto& result) {
           EXPECT_EQ(result->source, "manual");
           EXPECT_EQ(result->engine, "cloud");
           EXPECT_EQ(result->model, "qwen/qwen3-vl-8b-instruct");
           const auto sent = t.requests_to(kOpenRouterPath);
           ASSERT_EQ(sent.size(), 1u);
           EXPECT_EQ(sent[0].header("Authorization"), "Bearer or-key");
           const auto row = t.app_.store()->recent_egress(0).value().at(0);
           EXPECT_EQ(row.bytes, std::string("data:image/png;base64,ZnVsbC1mcmFtZQ==").size());
           EXPECT_EQ(row.model, "qwen/qwen3-vl-8b-instruct");
           EXPECT_EQ(t.app_.notifications().size(), 1u);
         }},

    {.name = "DirectWithoutKeyWhileOffline",
     .trigger = "manual",
     .arrange = [](CycleTest& t) { t.offline(); },
     .events = {kEye, kSpin, "egress openrouter"},
     .error = "No OpenRouter API key set. Add your key in Settings to turn on AI analysis.",
     .egress = {"openrouter"},
     .captures = 1,
     .also = [](CycleTest& t,
                const auto&) { EXPECT_TRUE(t.requests_to(kOpenRouterPath).empty()); }},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, CycleOutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const auto& row) { return row.param.name; });

TEST_F(CycleTest, RefreshesOnceForTwoCyclesThatMeetA401Together) {
  sign_in();
  // Both cycles send the old token before either hears its 401, so both need a new one.
  std::mutex mutex;
  std::condition_variable both_sent;
  int old_token_requests = 0;
  service_.on("POST", kAnalyzePath, [&](const testing::ReceivedRequest& request) {
    if (request.header("Authorization") == "Bearer token-2") return Reply::json(200, kSafeAnswer);
    std::unique_lock lock(mutex);
    ++old_token_requests;
    both_sent.notify_all();
    both_sent.wait_for(lock, std::chrono::seconds(10), [&] { return old_token_requests >= 2; });
    return Reply::json(401, "");
  });
  service_.on("POST", kRefreshPath, Reply::json(200, R"({"token":"token-2"})"));

  Result<store::Verdict> first = fail("not run");
  Result<store::Verdict> second = fail("not run");
  std::thread one([&] { first = run_cycle(app_, "auto"); });
  std::thread two([&] { second = run_cycle(app_, "manual"); });
  one.join();
  two.join();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(requests_to(kRefreshPath).size(), 1u);
  const auto sent = requests_to(kAnalyzePath);
  ASSERT_EQ(sent.size(), 4u);
  std::size_t with_new_token = 0;
  for (const auto& request : sent)
    with_new_token += request.header("Authorization") == "Bearer token-2";
  EXPECT_EQ(with_new_token, 2u);
  EXPECT_EQ(frames(), 2u);
}

TEST_F(CycleTest, APoisonedBudgetLockReadsAsNoBudgetAndKeepsNone) {
  sign_in();
  **state().budget_reset_ms.lock() = kNow + 60'000;
  testing::poison(state().budget_reset_ms);
  service_.on("POST", kAnalyzePath, Reply::json(429, R"({"resetAt":1700000100000})"));
  // Neither the stored budget nor the new one keeps the automatic checks local.
  for (int cycle = 1; cycle <= 2; ++cycle) {
    app_.clear_recording();
    const auto result = run_cycle(app_, "auto");
    expect_canned(result, "auto");
    EXPECT_EQ(testing::describe_all(app_.events()),
              (Events{kEye, kSpin, kAnalyze, "state local_only / scan budget",
                      "thought info Scan budget used \xe2\x80\x94 local-only until it resets."}));
    EXPECT_EQ(requests_to(kAnalyzePath).size(), static_cast<std::size_t>(cycle));
  }
}

TEST_F(CycleTest, APoisonedCounterLockSkipsOnlyTheCounts) {
  settings([](auto& s) { s.sensitivity = "low"; });
  testing::poison(state().screen_watch);
  const auto local = run_cycle(app_, "auto");
  expect_canned(local, "auto");
  EXPECT_EQ(testing::describe_all(app_.events()),
            (Events{kEye, "thought ok Local check passed \xe2\x80\x94 nothing suspicious.",
                    "verdict safe", "status green frames=0 alerts=0"}));

  tools_.add("osascript", "printf 'Bitwarden\\n'");
  app_.clear_recording();
  const auto suppressed = run_cycle(app_, "manual");
  ASSERT_TRUE(suppressed) << suppressed.error();
  EXPECT_EQ(suppressed->summary, "Capture suppressed on a sensitive surface.");
  EXPECT_EQ(app_.events_named("sentrel:verdict").size(), 1u);
}

TEST_F(CycleTest, JobsHandTheResultOnTheirOwnWay) {
  tools_.add("osascript", "printf 'Bitwarden\\n'");  // suppressed: quick and local
  const auto manual = commands::manual_check_job(app_);
  ASSERT_TRUE(manual);
  EXPECT_EQ(manual->source, "manual");

  app_.clear_recording();
  tray_check_job(app_);
  const auto verdicts = app_.events_named("sentrel:verdict");
  ASSERT_EQ(verdicts.size(), 2u);  // the cycle's and the job's own
  EXPECT_EQ(verdicts[0].payload, verdicts[1].payload);
  EXPECT_EQ(verdicts[0].json()["source"], "manual");

  tools_.add("screencapture", "exit 1");
  app_.clear_recording();
  ::testing::internal::CaptureStderr();
  tray_check_job(app_);  // the error is dropped without a trace
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(app_.events_named("sentrel:verdict").empty());

  ::testing::internal::CaptureStderr();
  loop_check_job(app_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sentrel: cycle error: Screen Recording permission unavailable\n");
}

}  // namespace
}  // namespace sentrel::engine
