#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace sentrel::platform {

// Generic password items of the application's keychain service (io.norva.sentrel),
// found by account name. Values are UTF-8 text.
class Keychain {
 public:
  virtual ~Keychain() = default;

  // The item's value, or none when no item exists.
  // Error: the lookup failed (keychain locked or unreachable, access refused, data not UTF-8).
  [[nodiscard]] virtual Result<std::optional<std::string>> get(std::string_view account) = 0;

  // Creates the item or replaces its value. Error: the cause of the failed write.
  [[nodiscard]] virtual Status set(std::string_view account, std::string_view value) = 0;

  // Removes the item; a missing item is success. Error: the cause of the failed removal.
  [[nodiscard]] virtual Status remove(std::string_view account) = 0;
};

}  // namespace sentrel::platform
