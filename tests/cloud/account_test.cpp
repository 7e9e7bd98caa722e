#include "cloud/account.h"

#include <gtest/gtest.h>

#include "fakes/memory_keychain.h"
#include "fakes/temp_home.h"

namespace sentrel::auth {
namespace {

using testing::MemoryKeychain;

// A keychain that refuses writes to one account only.
class RefusingKeychain final : public platform::Keychain {
 public:
  explicit RefusingKeychain(std::string refused) : refused_(std::move(refused)) {}
  Result<std::optional<std::string>> get(std::string_view account) override {
    return inner.get(account);
  }
  Status set(std::string_view account, std::string_view value) override {
    if (account == refused_) return fail("write refused");
    return inner.set(account, value);
  }
  Status remove(std::string_view account) override {
    if (account == refused_) return fail("write refused");
    return inner.remove(account);
  }
  MemoryKeychain inner;

 private:
  std::string refused_;
};

bool same(const store::StoredAuth& a, const store::StoredAuth& b) {
  return a.token == b.token && a.email == b.email && a.name == b.name;
}

class Account : public ::testing::Test {
 protected:
  std::filesystem::path legacy() const { return home_.data_dir() / "auth.json"; }
  void write_legacy(const std::string& text) const { testing::write_file(legacy(), text); }
  void sign_in(const std::string& token, const std::string& email, const std::string& name) {
    ASSERT_TRUE(keychain_.set("bearer-token", token));
    for (const auto& [account, value] :
         {std::pair{"account-email", email}, {"account-name", name}}) {
      if (!value.empty()) {
        ASSERT_TRUE(keychain_.set(account, value));
      }
    }
  }

  testing::TempHome home_;
  MemoryKeychain keychain_;
};

TEST_F(Account, KeychainTokenWinsAndMissingItemsReadEmpty) {
  sign_in("kc-token", "", "");
  write_legacy(R"({"token":"file-token","email":"f@x.example","name":"F"})");
  EXPECT_TRUE(same(load_auth(keychain_), {"kc-token", "", ""}));
  EXPECT_TRUE(std::filesystem::exists(legacy()));

  sign_in("kc-token", "me@x.example", "Me");
  EXPECT_TRUE(same(load_auth(keychain_), {"kc-token", "me@x.example", "Me"}));
}

TEST_F(Account, NobodySignedIn) {
  EXPECT_TRUE(same(load_auth(keychain_), {}));
  EXPECT_EQ(migrate_legacy_auth(keychain_), std::nullopt);
  write_legacy(R"({"token":"","email":"f@x.example","name":"F"})");
  EXPECT_TRUE(same(load_auth(keychain_), {}));
  EXPECT_EQ(migrate_legacy_auth(keychain_), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(legacy()));
  EXPECT_EQ(keychain_.item_count(), 0u);
  write_legacy("not json");
  EXPECT_TRUE(same(load_auth(keychain_), {}));
}

TEST_F(Account, LoadingMovesALegacySignInIntoTheKeychain) {
  ASSERT_TRUE(keychain_.set("account-name", "Stale"));
  write_legacy(R"({"token":"file-token","email":"f@x.example","name":""})");
  EXPECT_TRUE(same(load_auth(keychain_), {"file-token", "f@x.example", ""}));
  EXPECT_EQ(keychain_.peek("bearer-token"), "file-token");
  EXPECT_EQ(keychain_.peek("account-email"), "f@x.example");
  // An empty value in the file removes the item.
  EXPECT_EQ(keychain_.peek("account-name"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(legacy()));
  EXPECT_TRUE(same(load_auth(keychain_), {"file-token", "f@x.example", ""}));
}

TEST_F(Account, MigrationAnswersTheMovedToken) {
  write_legacy(R"(["file-token","f@x.example","F"])");
  EXPECT_EQ(migrate_legacy_auth(keychain_), "file-token");
  EXPECT_EQ(keychain_.peek("bearer-token"), "file-token");
  EXPECT_EQ(keychain_.peek("account-email"), "f@x.example");
  EXPECT_EQ(keychain_.peek("account-name"), "F");
  EXPECT_FALSE(std::filesystem::exists(legacy()));
  EXPECT_EQ(migrate_legacy_auth(keychain_), std::nullopt);
}

TEST_F(Account, ALegacyFileWithAByteOrderMarkIsUnreadableAndLeftAlone) {
  write_legacy(
      "\xef\xbb\xbf"
      R"({"token":"file-token","email":"f@x.example","name":"F"})");
  EXPECT_EQ(migrate_legacy_auth(keychain_), std::nullopt);
  EXPECT_TRUE(same(load_auth(keychain_), {}));
  EXPECT_EQ(keychain_.item_count(), 0u);
  EXPECT_TRUE(std::filesystem::exists(legacy()));
}

TEST_F(Account, MigrationWithATokenAlreadyStoredDeletesTheLeftover) {
  sign_in("kc-token", "me@x.example", "Me");
  write_legacy(R"({"token":"file-token","email":"f@x.example","name":"F"})");
  EXPECT_EQ(migrate_legacy_auth(keychain_), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(legacy()));
  EXPECT_TRUE(same(load_auth(keychain_), {"kc-token", "me@x.example", "Me"}));
}

TEST_F(Account, RefusedWritesStopTheCopyButTheFileIsStillMoved) {
  const std::string file = R"({"token":"file-token","email":"f@x.example","name":"F"})";
  {
    keychain_.fail_writes(true);
    write_legacy(file);
    EXPECT_EQ(migrate_legacy_auth(keychain_), "file-token");
    EXPECT_FALSE(std::filesystem::exists(legacy()));
    EXPECT_EQ(keychain_.item_count(), 0u);
    keychain_.fail_writes(false);
  }
  {
    RefusingKeychain partial("account-email");
    write_legacy(file);
    EXPECT_TRUE(same(load_auth(partial), {"file-token", "f@x.example", "F"}));
    EXPECT_EQ(partial.inner.peek("bearer-token"), "file-token");
    EXPECT_EQ(partial.inner.peek("account-name"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(legacy()));
  }
  {
    // An unreadable keychain counts as signed out; the file is read and moved.
    keychain_.fail_reads(true);
    write_legacy(file);
    EXPECT_TRUE(same(load_auth(keychain_), {"file-token", "f@x.example", "F"}));
    keychain_.fail_reads(false);
    EXPECT_EQ(keychain_.peek("bearer-token"), "file-token");
  }
}

}  // namespace
}  // namespace sentrel::auth
