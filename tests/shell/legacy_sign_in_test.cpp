#include "shell/legacy_sign_in.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/fake_service.h"
#include "fakes/memory_keychain.h"
#include "fakes/temp_home.h"
#include "store/keychain_items.h"

namespace sentrel::lib {
namespace {

using testing::FakeService;
using testing::Reply;

// A keychain that records every write and refuses to store one value.
class WatchedKeychain final : public platform::Keychain {
 public:
  Result<std::optional<std::string>> get(std::string_view account) override {
    return inner.get(account);
  }
  Status set(std::string_view account, std::string_view value) override {
    writes.push_back(std::string(account) + "=" + std::string(value));
    if (value == refused_value) return fail("write refused");
    return inner.set(account, value);
  }
  Status remove(std::string_view account) override {
    writes.push_back(std::string(account) + " removed");
    return inner.remove(account);
  }

  testing::MemoryKeychain inner;
  std::vector<std::string> writes;
  std::string refused_value = "\x01never";
};

class LegacySignIn : public ::testing::Test {
 protected:
  LegacySignIn() {
    testing::write_file(legacy(),
                        R"({"token":"legacy-token","email":"old@norva.example","name":"Old"})");
  }

  std::filesystem::path legacy() const { return home_.data_dir() / "auth.json"; }
  std::optional<std::string> item(std::string_view account) const {
    return keychain_.inner.peek(std::string(account));
  }

  testing::TempHome home_;
  FakeService service_;
  WatchedKeychain keychain_;
};

TEST_F(LegacySignIn, TheMovedTokenIsRefreshedAndTheAccountRewritten) {
  service_.on("POST", "/api/extension/refresh", Reply::json(200, R"({"token":"fresh"})"));
  move_legacy_sign_in(keychain_);

  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer legacy-token");
  EXPECT_FALSE(std::filesystem::exists(legacy()));
  EXPECT_EQ(keychain_.writes,
            (std::vector<std::string>{
                "bearer-token=legacy-token", "account-email=old@norva.example", "account-name=Old",
                "bearer-token=fresh", "account-email=old@norva.example", "account-name=Old"}));
}

TEST_F(LegacySignIn, AFailedRefreshKeepsTheMovedToken) {
  service_.on("POST", "/api/extension/refresh", Reply::json(500, "{}"));
  move_legacy_sign_in(keychain_);
  EXPECT_EQ(service_.request_count(), 1U);
  EXPECT_EQ(item(auth::kBearerToken), "legacy-token");

  testing::write_file(legacy(), R"({"token":"second","email":"","name":""})");
  ASSERT_TRUE(keychain_.inner.remove(auth::kBearerToken));
  testing::ScopedEnv nowhere(
      "SENTREL_TEST_RESOLVE",
      "api.norva.example:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
  move_legacy_sign_in(keychain_);
  EXPECT_EQ(item(auth::kBearerToken), "second");
}

TEST_F(LegacySignIn, AnEmptyRefreshedTokenIsWrittenAsSuch) {
  service_.on("POST", "/api/extension/refresh", Reply::json(200, R"({"token":""})"));
  move_legacy_sign_in(keychain_);
  EXPECT_EQ(item(auth::kBearerToken), std::nullopt);
  EXPECT_EQ(item(auth::kAccountEmail), "old@norva.example");
  EXPECT_EQ(item(auth::kAccountName), "Old");
}

TEST_F(LegacySignIn, AFailedWriteEndsTheRewrite) {
  service_.on("POST", "/api/extension/refresh", Reply::json(200, R"({"token":"fresh"})"));
  keychain_.refused_value = "fresh";
  move_legacy_sign_in(keychain_);
  EXPECT_EQ(keychain_.writes.back(), "bearer-token=fresh");
  EXPECT_EQ(item(auth::kBearerToken), "legacy-token");
}

TEST_F(LegacySignIn, NothingToMoveMakesNoRequest) {
  // A token in the keychain already: the leftover file goes unread.
  ASSERT_TRUE(keychain_.inner.set(auth::kBearerToken, "kept"));
  move_legacy_sign_in(keychain_);
  EXPECT_FALSE(std::filesystem::exists(legacy()));
  EXPECT_EQ(item(auth::kBearerToken), "kept");

  // No file at all.
  ASSERT_TRUE(keychain_.inner.remove(auth::kBearerToken));
  move_legacy_sign_in(keychain_);
  EXPECT_EQ(service_.request_count(), 0U);
  EXPECT_TRUE(keychain_.writes.empty());
}

}  // namespace
}  // namespace sentrel::lib
