// Runs against gnome-keyring in a private D-Bus session (see run_in_private_session.sh),
// and against a Secret Service that never answers.
#include "platform/linux/secret_service_keychain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <memory>
#include <thread>

#include "store/keychain_items.h"
#include "unanswering_secret_service.h"

namespace sentrel::platform {
namespace {

// How many items carry this service and account, whatever their schema.
int items_for(const char* service, const std::string& account) {
  static const SecretSchema any = [] {
    SecretSchema s{};
    s.name = "test.any";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  GError* error = nullptr;
  GList* found = secret_password_search_sync(&any, SECRET_SEARCH_ALL, nullptr, &error, "service",
                                             service, "account", account.c_str(), nullptr);
  if (error != nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return -1;
  }
  const int count = static_cast<int>(g_list_length(found));
  g_list_free_full(found, g_object_unref);
  return count;
}

TEST(SecretServiceKeychain, GetSetTwiceAndDelete) {
  SecretServiceKeychain keychain;
  const std::string account = "bearer-token";

  auto missing = keychain.get(account);
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(*missing, std::nullopt);

  ASSERT_TRUE(keychain.set(account, "first-token"));
  ASSERT_TRUE(keychain.set(account, "second-token"));
  auto read = keychain.get(account);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, "second-token");
  EXPECT_EQ(items_for("io.norva.sentrel", account), 1);

  ASSERT_TRUE(keychain.remove(account));
  auto gone = keychain.get(account);
  ASSERT_TRUE(gone);
  EXPECT_EQ(*gone, std::nullopt);
  EXPECT_EQ(items_for("io.norva.sentrel", account), 0);
  EXPECT_TRUE(keychain.remove(account));  // a missing item is success
}

TEST(SecretServiceKeychain, ValuesKeepTheirExactBytesPerAccount) {
  SecretServiceKeychain keychain;
  const std::string unicode = "p\xc3\xa4ss \xf0\x9f\x94\x91 \"quoted\"\n";
  const std::string with_nul("before\0after", 12);
  const std::string long_value(8192, 'k');
  ASSERT_TRUE(keychain.set("account-email", unicode));
  ASSERT_TRUE(keychain.set("account-name", with_nul));
  ASSERT_TRUE(keychain.set("openrouter-key", long_value));
  EXPECT_EQ(keychain.get("account-email").value(), unicode);
  EXPECT_EQ(keychain.get("account-name").value(), with_nul);
  EXPECT_EQ(keychain.get("openrouter-key").value(), long_value);

  // An item of another service with the same account is not ours.
  GError* error = nullptr;
  static const SecretSchema other = [] {
    SecretSchema s{};
    s.name = "test.other";
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  ASSERT_TRUE(secret_password_store_sync(&other, SECRET_COLLECTION_DEFAULT, "other", "theirs",
                                         nullptr, &error, "service", "com.example.other", "account",
                                         "shared-name", nullptr));
  EXPECT_EQ(keychain.get("shared-name").value(), std::nullopt);
  ASSERT_TRUE(keychain.remove("shared-name"));
  EXPECT_EQ(items_for("com.example.other", "shared-name"), 1);

  for (const char* account : {"account-email", "account-name", "openrouter-key"}) {
    ASSERT_TRUE(keychain.remove(account));
  }
  EXPECT_FALSE(keychain.get(std::string("bad\0name", 8)));
}

TEST(SecretServiceKeychain, EmptyValueRuleThroughTheKeychainOperations) {
  SecretServiceKeychain keychain;
  ASSERT_TRUE(auth::keychain_set(keychain, auth::kOpenRouterKey, "sk-or-v1-test"));
  EXPECT_EQ(auth::keychain_get(keychain, auth::kOpenRouterKey), "sk-or-v1-test");
  ASSERT_TRUE(auth::keychain_set(keychain, auth::kOpenRouterKey, ""));
  EXPECT_EQ(items_for("io.norva.sentrel", "openrouter-key"), 0);
  EXPECT_EQ(auth::keychain_get(keychain, auth::kOpenRouterKey), "");
  EXPECT_TRUE(auth::keychain_set(keychain, auth::kOpenRouterKey, ""));  // already missing
  auth::keychain_delete(keychain, auth::kOpenRouterKey);
}

class UnansweringSecretService : public ::testing::Test {
 protected:
  testing::UnansweringSecretService service_;
};

TEST_F(UnansweringSecretService, EveryCallGivesUpWithATimeOutError) {
  const std::string timed_out = "no answer from the Secret Service within 300 ms";
  // A keychain of its own for each call: after one time-out a keychain stops asking.
  const auto keychain = [] {
    return std::make_unique<SecretServiceKeychain>(std::chrono::milliseconds(300));
  };
  const auto read = keychain()->get("bearer-token");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), timed_out);
  const auto written = keychain()->set("bearer-token", "secret-value-123");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), timed_out);
  EXPECT_EQ(written.error().find("secret-value-123"), std::string::npos);
  EXPECT_FALSE(keychain()->remove("bearer-token"));

  // The callers' rules: a failed read is an empty value, a failed write is reported.
  EXPECT_EQ(auth::keychain_get(*keychain(), auth::kBearerToken), "");
  EXPECT_EQ(auth::keychain_set(*keychain(), auth::kBearerToken, "t").error(),
            "keychain set: " + timed_out);
}

TEST_F(UnansweringSecretService, AfterATimeOutCallsFailAtOnceUntilTheServiceAnswersAgain) {
  using Clock = std::chrono::steady_clock;
  SecretServiceKeychain keychain(std::chrono::milliseconds(2000), std::chrono::milliseconds(300));
  ASSERT_FALSE(keychain.get("bearer-token"));  // waits out the 2 s time-out

  // Far quicker than the time-out each: the keychain does not ask the silent service.
  const auto started = Clock::now();
  const auto read = keychain.get("openrouter-key");
  const auto written = keychain.set("bearer-token", "secret-value-123");
  const auto removed = keychain.remove("account-name");
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1500));
  for (const auto& error : {read.error(), written.error(), removed.error()}) {
    EXPECT_EQ(error, "the Secret Service is not answering; asking again later");
  }
  EXPECT_EQ(auth::keychain_get(keychain, auth::kOpenRouterKey), "");

  // Once the service answers (here: refuses), a background probe notices and calls
  // reach the service again.
  service_.start_answering();
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  std::string error;
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    error = keychain.get("bearer-token").error();
  } while (error.find("not answering") != std::string::npos && Clock::now() < deadline);
  EXPECT_THAT(error, ::testing::HasSubstr("the test service refuses"));
}

}  // namespace
}  // namespace sentrel::platform
