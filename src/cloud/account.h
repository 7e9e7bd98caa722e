#pragma once

#include <optional>
#include <string>

#include "platform/keychain.h"
#include "store/records.h"
#include "util/result.h"

namespace sentrel::auth {

// The signed-in account from the keychain items "bearer-token", "account-email" and
// "account-name"; all fields empty when nobody is signed in. With no token in the
// keychain, a legacy "auth.json" holding a token is copied into it (each write only
// after the previous one succeeded), deleted, and its values answered. Never fails.
[[nodiscard]] store::StoredAuth load_auth(platform::Keychain& keychain);

// Start-up's one-time move of a legacy sign-in into the keychain: answers the token it
// moved (also when a keychain write failed; the file is deleted either way), or none.
// With a token already in the keychain, a leftover legacy file is deleted unread.
[[nodiscard]] std::optional<std::string> migrate_legacy_auth(platform::Keychain& keychain);

// Writes the account's three items, token first, then e-mail and name, stopping at the
// first refused write (an empty value removes its item). Error: that write's, as
// keychain_set.
[[nodiscard]] Status save_account(platform::Keychain& keychain, const store::StoredAuth& account);

// Removes the account's three items; every failure is ignored.
void remove_account(platform::Keychain& keychain);

}  // namespace sentrel::auth
