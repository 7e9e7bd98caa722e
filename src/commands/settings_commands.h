#pragma once

#include <string_view>

#include "platform/app_handle.h"
#include "store/records.h"
#include "store/settings.h"
#include "util/result.h"

namespace sentrel::commands {

// The settings as a save stores them: interval clamped to 2000..120000, unknown
// sensitivity "balanced", unknown persona "enterprise", a blank or refused service
// address replaced by the default one; every other value unchanged.
[[nodiscard]] store::SentrelSettings normalise_settings(store::SentrelSettings settings);

// The stored settings with the key from the keychain. Never fails.
[[nodiscard]] store::SentrelSettings get_settings(platform::AppHandle& app);

// Normalises and saves the settings, applies the interval to the running protection and
// emits "sentrel:status". Answers the normalised settings. Errors: the save's texts
// (then nothing else has happened).
[[nodiscard]] Result<store::SentrelSettings> set_settings(platform::AppHandle& app,
                                                          store::SentrelSettings settings);

// Who is signed in, as the pages see it. Never fails.
[[nodiscard]] store::AuthState get_auth(platform::AppHandle& app);

// Stores an account in the keychain (token, then e-mail, then name; an empty e-mail or
// name removes that item), then emits "sentrel:auth-changed" and "sentrel:status".
// Errors: "auth token is empty" (nothing stored), the keychain's texts (the items
// written before the failing one stay, no event).
[[nodiscard]] Result<store::AuthState> set_auth_inner(platform::AppHandle& app,
                                                      std::string_view token,
                                                      std::string_view email,
                                                      std::string_view name);

// Removes the account's keychain items and announces the signed-out state. Never fails.
[[nodiscard]] store::AuthState sign_out(platform::AppHandle& app);

}  // namespace sentrel::commands
