#pragma once

#include <string>
#include <string_view>

#include "platform/keychain.h"
#include "util/result.h"

namespace sentrel::auth {

// Account names of the application's keychain items.
inline constexpr std::string_view kBearerToken = "bearer-token";
inline constexpr std::string_view kAccountEmail = "account-email";
inline constexpr std::string_view kAccountName = "account-name";
inline constexpr std::string_view kOpenRouterKey = "openrouter-key";

// The item's value; the empty text when it is missing or anything fails.
[[nodiscard]] std::string keychain_get(platform::Keychain& keychain, std::string_view account);

// Writes the value; an empty value removes the item instead and always succeeds.
// Errors: "keychain entry: " + cause, "keychain set: " + cause.
[[nodiscard]] Status keychain_set(platform::Keychain& keychain, std::string_view account,
                                  std::string_view value);

// Removes the item; every failure, a missing item included, is ignored.
void keychain_delete(platform::Keychain& keychain, std::string_view account);

}  // namespace sentrel::auth
