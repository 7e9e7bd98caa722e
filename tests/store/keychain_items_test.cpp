#include "store/keychain_items.h"

#include <gtest/gtest.h>

#include "fakes/memory_keychain.h"

namespace sentrel::auth {
namespace {

using testing::MemoryKeychain;

TEST(KeychainItems, ReadWriteReplaceAndRemove) {
  MemoryKeychain keychain;
  EXPECT_EQ(keychain_get(keychain, kBearerToken), "");

  ASSERT_TRUE(keychain_set(keychain, kBearerToken, "  tok-1  "));
  EXPECT_EQ(keychain_get(keychain, kBearerToken), "  tok-1  ");  // stored unchanged
  ASSERT_TRUE(keychain_set(keychain, kBearerToken, "tok-2"));
  EXPECT_EQ(keychain_get(keychain, kBearerToken), "tok-2");
  EXPECT_EQ(keychain.item_count(), 1u);

  keychain_delete(keychain, kBearerToken);
  EXPECT_EQ(keychain_get(keychain, kBearerToken), "");
  keychain_delete(keychain, kBearerToken);  // a missing item is no error
  EXPECT_EQ(keychain.item_count(), 0u);
}

TEST(KeychainItems, AnEmptyValueRemovesTheItemAndAlwaysSucceeds) {
  MemoryKeychain keychain;
  ASSERT_TRUE(keychain_set(keychain, kAccountEmail, "a@b.c"));
  ASSERT_TRUE(keychain_set(keychain, kAccountEmail, ""));
  EXPECT_EQ(keychain.peek("account-email"), std::nullopt);
  EXPECT_TRUE(keychain_set(keychain, kAccountName, ""));  // nothing there to remove
  keychain.fail_writes(true);
  EXPECT_TRUE(keychain_set(keychain, kAccountName, ""));  // removal failures are not reported
  EXPECT_EQ(keychain.item_count(), 0u);
}

TEST(KeychainItems, FailuresReadAsEmptyOrCarryTheirLabels) {
  MemoryKeychain keychain;
  ASSERT_TRUE(keychain.set("openrouter-key", "sk"));
  keychain.fail_reads(true);
  EXPECT_EQ(keychain_get(keychain, kOpenRouterKey), "");

  keychain.fail_writes(true);
  const auto refused = keychain_set(keychain, kOpenRouterKey, "sk-2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "keychain set: write refused");
  keychain_delete(keychain, kOpenRouterKey);  // ignored

  const auto no_entry = keychain_set(keychain, "", "value");
  ASSERT_FALSE(no_entry);
  EXPECT_EQ(no_entry.error(), "keychain entry: account name is empty");
}

TEST(KeychainItems, DataThatIsNotUtf8ReadsAsEmpty) {
  MemoryKeychain keychain;
  ASSERT_TRUE(keychain.set("account-name", "Ren\xc3"));
  EXPECT_EQ(keychain_get(keychain, kAccountName), "");
}

}  // namespace
}  // namespace sentrel::auth
