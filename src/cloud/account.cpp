#include "cloud/account.h"

#include <utility>

#include "store/auth_file.h"
#include "store/keychain_items.h"

namespace sentrel::auth {

namespace {

store::StoredAuth legacy_file() {
  return store::load_auth_file().value_or(store::StoredAuth{});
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
  // A refused write is dropped: the legacy file is deleted either way.
  (void)save_account(keychain, legacy);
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
  (void)save_account(keychain, legacy);
  store::delete_auth_file();
  return std::move(legacy.token);
}

Status save_account(platform::Keychain& keychain, const store::StoredAuth& account) {
  for (const auto& [item, value] :
       {std::pair{kBearerToken, &account.token}, std::pair{kAccountEmail, &account.email},
        std::pair{kAccountName, &account.name}}) {
    if (auto written = keychain_set(keychain, item, *value); !written) return written;
  }
  return ok();
}

void remove_account(platform::Keychain& keychain) {
  for (const std::string_view item : {kBearerToken, kAccountEmail, kAccountName}) {
    keychain_delete(keychain, item);
  }
}

}  // namespace sentrel::auth
