#include "cloud/account.h"

#include "store/auth_file.h"
#include "store/keychain_items.h"

namespace sentrel::auth {

namespace {

store::StoredAuth legacy_file() {
  return store::load_auth_file().value_or(store::StoredAuth{});
}

// Copies the three values; stops at the first refused write, whose error is dropped
// (the caller deletes the legacy file either way).
void copy_to_keychain(platform::Keychain& keychain, const store::StoredAuth& account) {
  if (!keychain_set(keychain, kBearerToken, account.token)) return;
  if (!keychain_set(keychain, kAccountEmail, account.email)) return;
  (void)keychain_set(keychain, kAccountName, account.name);
}

}  // namespace

store::StoredAuth load_auth(platform::Keychain& keychain) {
  std::string token = keychain_get(keychain, kBearerToken);
  if (!token.empty()) {
    return {std::move(token), keychain_get(keychain, kAccountEmail),
            keychain_get(keychain, kAccountName)};
  }
  store::StoredAuth legacy = legacy_file();
  if (legacy.token.empty()) return {};
  copy_to_keychain(keychain, legacy);
  store::delete_auth_file();
  return legacy;
}

std::optional<std::string> migrate_legacy_auth(platform::Keychain& keychain) {
  if (!keychain_get(keychain, kBearerToken).empty()) {
    store::delete_auth_file();
    return std::nullopt;
  }
  store::StoredAuth legacy = legacy_file();
  if (legacy.token.empty()) return std::nullopt;
  copy_to_keychain(keychain, legacy);
  store::delete_auth_file();
  return std::move(legacy.token);
}

}  // namespace sentrel::auth
