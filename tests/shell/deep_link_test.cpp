#include "shell/deep_link.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes/fake_platform.h"
#include "fakes/fake_service.h"
#include "fakes/recording_app_handle.h"
#include "fakes/temp_home.h"
#include "store/keychain_items.h"
#include "store/settings.h"

namespace sentrel::lib {
namespace {

using nlohmann::json;
using testing::FakeService;
using testing::Reply;

class DeepLink : public ::testing::Test {
 protected:
  DeepLink() {
    app_.runtime_ = std::make_unique<testing::InlineRuntime>();
    service_.on("POST", "/api/extension/refresh", Reply::json(200, R"({"token":"fresh"})"));
  }

  void whoami(int status, std::string body) {
    service_.on("GET", "/api/auth/whoami", Reply::json(status, std::move(body)));
  }

  std::vector<std::string> auth_errors() const {
    std::vector<std::string> reasons;
    for (const auto& event : app_.events_named("sentrel:auth-error")) {
      reasons.push_back(event.json().at("reason").get<std::string>());
    }
    return reasons;
  }

  std::optional<std::string> item(std::string_view account) const {
    return app_.keychain_->peek(std::string(account));
  }

  void sign_in_as(const std::string& email) {
    ASSERT_TRUE(auth::keychain_set(app_.keychain(), auth::kBearerToken, "stored"));
    ASSERT_TRUE(auth::keychain_set(app_.keychain(), auth::kAccountEmail, email));
    ASSERT_TRUE(auth::keychain_set(app_.keychain(), auth::kAccountName, "Stored"));
  }

  testing::TempHome home_;
  FakeService service_;
  testing::RecordingAppHandle app_;
};

TEST_F(DeepLink, AVerifiedLinkStoresTheRefreshedSession) {
  whoami(200, R"({"email":"ann@norva.example","name":"Ann"})");
  handle_deep_link(app_, "norva-sentrel://auth?token=a%2Bb&email=ignored%40x.example&name=Link");

  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/api/auth/whoami");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer a+b");
  EXPECT_EQ(requests[0].caller_header_names(), std::vector<std::string>{"Authorization"});
  EXPECT_EQ(requests[1].target, "/api/extension/refresh");
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer a+b");
  EXPECT_EQ(item(auth::kBearerToken), "fresh");
  EXPECT_EQ(item(auth::kAccountEmail), "ann@norva.example");
  EXPECT_EQ(item(auth::kAccountName), "Ann");
  EXPECT_EQ(app_.events_named("sentrel:auth-changed").size(), 1U);
  EXPECT_TRUE(auth_errors().empty());
}

TEST_F(DeepLink, WithoutANameFromTheServiceTheLinksNameIsKept) {
  whoami(200, R"({"email":"ann@norva.example","name":""})");
  finish_deep_link_auth(app_, "tok", "", "Ann Link");
  EXPECT_EQ(item(auth::kAccountName), "Ann Link");
}

TEST_F(DeepLink, AFailedRefreshStoresTheLinksToken) {
  whoami(200, R"({"email":"ann@norva.example"})");
  service_.on("POST", "/api/extension/refresh", Reply::json(500, "{}"));
  finish_deep_link_auth(app_, "link-token", "", "");
  EXPECT_EQ(item(auth::kBearerToken), "link-token");
  EXPECT_TRUE(auth_errors().empty());
}

TEST_F(DeepLink, AnEmptyRefreshedTokenIsRefusedByTheStore) {
  // The refresh succeeded with an empty token; storing it fails like any empty token.
  whoami(200, R"({"email":"ann@norva.example"})");
  service_.on("POST", "/api/extension/refresh", Reply::json(200, R"({"token":""})"));
  finish_deep_link_auth(app_, "link-token", "", "");
  EXPECT_EQ(auth_errors(),
            std::vector<std::string>{std::string(kStoreFailedPrefix) + "auth token is empty"});
  EXPECT_EQ(app_.keychain_->item_count(), 0U);
  EXPECT_TRUE(app_.events_named("sentrel:auth-changed").empty());
}

TEST_F(DeepLink, UnverifiableTokensAreReportedAndNothingIsStored) {
  const std::pair<int, std::string> answers[] = {
      {401, R"({"email":"ann@norva.example"})"},
      {200, "not json"},
      {200, R"({"email":""})"},
      {200, R"({"email":7})"},
      {200, R"(["ann@norva.example"])"},
  };
  for (const auto& [status, body] : answers) {
    whoami(status, body);
    finish_deep_link_auth(app_, "tok", "", "");
  }
  EXPECT_EQ(auth_errors(),
            std::vector<std::string>(std::size(answers), std::string(kUnverifiedReason)));
  EXPECT_EQ(app_.keychain_->item_count(), 0U);
  EXPECT_TRUE(app_.events_named("sentrel:auth-changed").empty());
}

TEST_F(DeepLink, AServiceAddressOutsideTheAllowedHostsIsNeverAsked) {
  auto settings = store::load_settings(app_.keychain());
  settings.proxy_url = "https://evil.example";
  ASSERT_TRUE(store::save_settings(app_.keychain(), settings));
  whoami(200, R"({"email":"ann@norva.example"})");
  finish_deep_link_auth(app_, "tok", "", "");
  EXPECT_EQ(auth_errors(), std::vector<std::string>{std::string(kUnverifiedReason)});
  EXPECT_EQ(service_.request_count(), 0U);
}

TEST_F(DeepLink, AnUnreachableServiceIsUnverified) {
  testing::ScopedEnv nowhere(
      "SENTREL_TEST_RESOLVE",
      "api.norva.example:443:127.0.0.1:" + std::to_string(testing::closed_loopback_port()));
  finish_deep_link_auth(app_, "tok", "", "");
  EXPECT_EQ(auth_errors(), std::vector<std::string>{std::string(kUnverifiedReason)});
}

TEST_F(DeepLink, AnotherConnectedAccountBlocksTheLink) {
  sign_in_as("bob@norva.example");
  whoami(200, R"({"email":"ann@norva.example"})");
  finish_deep_link_auth(app_, "tok", "", "");
  EXPECT_EQ(auth_errors(), std::vector<std::string>{std::string(kOtherAccountReason)});
  EXPECT_EQ(item(auth::kBearerToken), "stored");
  EXPECT_EQ(item(auth::kAccountEmail), "bob@norva.example");
  EXPECT_EQ(service_.request_count(), 1U);  // no refresh
}

TEST_F(DeepLink, TheSameAccountInAnotherCasePasses) {
  sign_in_as("ANN@Norva.Example");
  whoami(200, R"({"email":"ann@norva.example"})");
  finish_deep_link_auth(app_, "tok", "", "");
  EXPECT_TRUE(auth_errors().empty());
  EXPECT_EQ(item(auth::kAccountEmail), "ann@norva.example");
}

TEST_F(DeepLink, AStoredAccountWithoutEmailDoesNotBlock) {
  ASSERT_TRUE(auth::keychain_set(app_.keychain(), auth::kBearerToken, "stored"));
  whoami(200, R"({"email":"ann@norva.example"})");
  finish_deep_link_auth(app_, "tok", "", "");
  EXPECT_TRUE(auth_errors().empty());
  EXPECT_EQ(item(auth::kBearerToken), "fresh");
}

TEST_F(DeepLink, AStoringFailureIsReportedWithItsCause) {
  whoami(200, R"({"email":"ann@norva.example"})");
  app_.keychain_->fail_writes(true);
  finish_deep_link_auth(app_, "tok", "", "");
  const auto reasons = auth_errors();
  ASSERT_EQ(reasons.size(), 1U);
  EXPECT_EQ(reasons[0].rfind(std::string(kStoreFailedPrefix), 0), 0U) << reasons[0];
  EXPECT_GT(reasons[0].size(), kStoreFailedPrefix.size());
}

TEST_F(DeepLink, LinksWithoutTokenOrOfAnotherSchemeSendNothing) {
  handle_deep_link(app_, "norva-sentrel://auth?token=&name=x");
  handle_deep_link(app_, "norva-sentrel://auth?Token=abc");
  handle_deep_link(app_, "https://norva.example/?token=abc");
  handle_deep_link(app_, "norva-sentrel:/");
  EXPECT_EQ(auth_errors(), std::vector<std::string>(2, std::string(kMissingTokenReason)));
  EXPECT_EQ(app_.events().size(), 2U);
  EXPECT_EQ(service_.request_count(), 0U);
}

TEST_F(DeepLink, TheLinkEventTakesAnArrayOfUrlsOrNothing) {
  for (const char* payload : {"", "{}", R"("norva-sentrel://a")", R"(["norva-sentrel://a", 1])",
                              R"(["norva-sentrel://a", "not a url"])"}) {
    on_deep_link_urls(app_, payload);
  }
  EXPECT_TRUE(app_.events().empty());

  // Each link arrives serialised: here the blank becomes %20, which decodes back.
  whoami(200, R"({"email":"ann@norva.example"})");
  on_deep_link_urls(app_,
                    R"(["NORVA-SENTREL://auth?name=x", "norva-sentrel://auth?token=t&name=A B"])");
  EXPECT_EQ(auth_errors(), std::vector<std::string>{std::string(kMissingTokenReason)});
  EXPECT_EQ(item(auth::kAccountName), "A B");
}

}  // namespace
}  // namespace sentrel::lib
