#pragma once

#include "platform/keychain.h"

namespace sentrel::lib {

// Start-up's move of a legacy sign-in: migrates the legacy file into the keychain and,
// when that yields a token, refreshes it against the settings' service and rewrites
// "bearer-token", "account-email" and "account-name" in that order, each only after the
// one before was written. A failed refresh or write is silent: the keychain keeps what
// was written so far. Blocks for the keychain and the refresh; start-up runs it on the
// blocking pool.
void move_legacy_sign_in(platform::Keychain& keychain);

}  // namespace sentrel::lib
