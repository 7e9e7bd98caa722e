#include <gtest/gtest.h>

#include "engine/app_state.h"
#include "engine/check_cycle.h"
#include "engine/engine_test_support.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_service.h"
#include "fakes/stored_state.h"
#include "fakes/temp_home.h"

namespace sentrel::engine {
namespace {

using testing::Reply;

constexpr const char* kBase = "https://api.norva.example";
constexpr const char* kRefreshPath = "/api/extension/refresh";

class TokenRefreshTest : public ::testing::Test {
 protected:
  TokenRefreshTest() {
    clock_ = &testing::install<testing::FakeClock>(app_.clock_, 1'700'000'000'000);
    testing::sign_in(app_.keychain(), "token-1");
  }
  std::size_t refreshes() const { return service_.request_count(); }
  std::uint64_t last_refresh() { return (*app_.state()->refresh_guard.lock())->last_refresh_ms; }

  testing::TempHome home_;
  testing::FakeService service_;
  testing::RecordingAppHandle app_;
  testing::FakeClock* clock_ = nullptr;
};

TEST_F(TokenRefreshTest, RefreshesAtMostOncePerWindowAndStoresTheAccount) {
  service_.once("POST", kRefreshPath, Reply::json(200, R"({"token":"token-2"})"));
  service_.once("POST", kRefreshPath, Reply::json(200, R"({"token":"token-3"})"));

  EXPECT_EQ(attempt_refresh(app_, kBase, "token-1").value(), "token-2");
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_EQ(service_.requests()[0].header("Authorization"), "Bearer token-1");
  EXPECT_EQ(app_.keychain_->peek("bearer-token"), "token-2");
  EXPECT_EQ(app_.keychain_->peek("account-email"), "ana@example.com");
  EXPECT_EQ(app_.keychain_->peek("account-name"), "Ana");
  EXPECT_EQ(last_refresh(), 1'700'000'000'000u);

  // Within 3000 ms a caller with the old token gets the stored one, without a request.
  clock_->advance(2999);
  EXPECT_EQ(attempt_refresh(app_, kBase, "token-1").value(), "token-2");
  EXPECT_EQ(refreshes(), 1u);

  clock_->advance(1);
  EXPECT_EQ(attempt_refresh(app_, kBase, "token-2").value(), "token-3");
  EXPECT_EQ(refreshes(), 2u);
}

TEST_F(TokenRefreshTest, AFailedRefreshOpensNoWindow) {
  service_.on("POST", kRefreshPath, Reply::json(500, ""));
  EXPECT_EQ(attempt_refresh(app_, kBase, "token-1").error(), "refresh failed: 500");
  EXPECT_EQ(attempt_refresh(app_, kBase, "token-1").error(), "refresh failed: 500");
  EXPECT_EQ(refreshes(), 2u);
  EXPECT_EQ(last_refresh(), 0u);
  EXPECT_EQ(app_.keychain_->peek("bearer-token"), "token-1");
}

TEST_F(TokenRefreshTest, StorageFailuresAndAnEmptyTokenFail) {
  service_.on("POST", kRefreshPath, Reply::json(200, R"({"token":"token-2"})"));
  app_.keychain_->fail_writes(true);
  const auto refused = attempt_refresh(app_, kBase, "token-1");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("keychain set: ")) << refused.error();
  EXPECT_EQ(last_refresh(), 0u);

  app_.keychain_->fail_writes(false);
  service_.on("POST", kRefreshPath, Reply::json(200, R"({"token":""})"));
  EXPECT_EQ(attempt_refresh(app_, kBase, "token-1").error(), "no token after refresh");
  EXPECT_EQ(app_.keychain_->peek("bearer-token"), std::nullopt);
}

TEST_F(TokenRefreshTest, APoisonedGuardFailsWithoutARequest) {
  testing::poison(app_.state()->refresh_guard);
  EXPECT_EQ(attempt_refresh(app_, kBase, "token-1").error(),
            "refresh lock: poisoned lock: another task failed inside");
  EXPECT_EQ(refreshes(), 0u);
}

TEST_F(TokenRefreshTest, SigningOutForgetsTheAccountAndSaysSo) {
  degrade_signed_out(app_);
  EXPECT_EQ(app_.keychain_->item_count(), 0u);
  EXPECT_EQ(testing::describe_all(app_.events()),
            (std::vector<std::string>{
                "auth-changed false", "state local_only / signed out",
                "thought warn Session expired \xe2\x80\x94 signed out, running local-only."}));
  EXPECT_EQ(app_.events()[0].payload, R"({"signed_in":false,"email":"","name":""})");
}

}  // namespace
}  // namespace sentrel::engine
