#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/keychain.h"
#include "store/records.h"
#include "store/settings.h"

// Arranging what the application keeps before a test runs: a signed-in account in the
// keychain, changed settings, an alert's verdict. A step that fails is a test failure.
namespace sentrel::testing {

// Stores the three keychain items of a signed-in account.
void sign_in(platform::Keychain& keychain, const std::string& token,
             const std::string& email = "ana@example.com", const std::string& name = "Ana");

// Loads the stored settings, lets `change` edit them and saves them.
void change_settings(platform::Keychain& keychain,
                     const std::function<void(store::SentrelSettings&)>& change);

// A cloud verdict with this id, time, verdict text and category; the other fields hold
// fixed filler.
[[nodiscard]] store::Verdict sample_verdict(const std::string& id, std::uint64_t ts,
                                            const std::string& word, const std::string& category);

}  // namespace sentrel::testing
