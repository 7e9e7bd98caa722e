#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keychain.h"

namespace sentrel::platform {

// The keychain on Linux: generic password items of the Secret Service (gnome-keyring,
// KWallet), found by the attributes service = "io.norva.sentrel" and account = the
// account name. Values are stored as exact UTF-8 bytes with the type "text/plain".
//
// A keyring may ask for its password through a dialog and wait for it indefinitely, so
// every call runs the asynchronous API on a private main context and gives up after the
// time-out: the caller then sees an error, never a hang. Error texts never carry a
// secret.
class SecretServiceKeychain final : public Keychain {
 public:
  explicit SecretServiceKeychain(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  [[nodiscard]] Result<std::optional<std::string>> get(std::string_view account) override;
  [[nodiscard]] Status set(std::string_view account, std::string_view value) override;
  [[nodiscard]] Status remove(std::string_view account) override;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace sentrel::platform
