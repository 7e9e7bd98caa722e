// Runs against gnome-keyring in a private D-Bus session (see run_in_private_session.sh),
// and against a Secret Service that never answers.
#include "platform/linux/secret_service_keychain.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "store/keychain_items.h"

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

// Claims the Secret Service's bus name with an object whose calls are queued on a main
// context that nobody runs: every request stays unanswered, like a keyring waiting on a
// password dialog.
class UnansweringSecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    ASSERT_NE(bus_, nullptr) << error->message;
    node_ = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.Secret.Service'>"
        "<method name='OpenSession'><arg type='s' direction='in'/>"
        "<arg type='v' direction='in'/><arg type='v' direction='out'/>"
        "<arg type='o' direction='out'/></method>"
        "<property name='Collections' type='ao' access='read'/>"
        "</interface></node>",
        &error);
    ASSERT_NE(node_, nullptr) << error->message;
    frozen_ = g_main_context_new();
    g_main_context_push_thread_default(frozen_);
    static const GDBusInterfaceVTable vtable{};
    registration_ = g_dbus_connection_register_object(
        bus_, "/org/freedesktop/secrets", node_->interfaces[0], &vtable, nullptr, nullptr, &error);
    g_main_context_pop_thread_default(frozen_);
    ASSERT_NE(registration_, 0u) << error->message;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    ASSERT_NE(reply, nullptr) << error->message;
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    ASSERT_EQ(answer, 1u) << "the bus name is already owned";
  }

  void TearDown() override {
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
    if (node_ != nullptr) g_dbus_node_info_unref(node_);
    if (frozen_ != nullptr) g_main_context_unref(frozen_);
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  GMainContext* frozen_ = nullptr;
  guint registration_ = 0;
};

TEST_F(UnansweringSecretService, EveryCallGivesUpWithATimeOutError) {
  SecretServiceKeychain keychain(std::chrono::milliseconds(300));
  const std::string timed_out = "no answer from the Secret Service within 300 ms";
  const auto read = keychain.get("bearer-token");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), timed_out);
  const auto written = keychain.set("bearer-token", "secret-value-123");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), timed_out);
  EXPECT_EQ(written.error().find("secret-value-123"), std::string::npos);
  EXPECT_FALSE(keychain.remove("bearer-token"));

  // The callers' rules: a failed read is an empty value, a failed write is reported.
  EXPECT_EQ(auth::keychain_get(keychain, auth::kBearerToken), "");
  EXPECT_EQ(auth::keychain_set(keychain, auth::kBearerToken, "t").error(),
            "keychain set: " + timed_out);
}

}  // namespace
}  // namespace sentrel::platform
