#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/keychain.h"

namespace sentrel::testing {

// An in-memory keychain. Failures can be switched on to test callers' fall-backs.
class MemoryKeychain final : public platform::Keychain {
 public:
  [[nodiscard]] Result<std::optional<std::string>> get(std::string_view account) override;
  [[nodiscard]] Status set(std::string_view account, std::string_view value) override;
  [[nodiscard]] Status remove(std::string_view account) override;

  // Test controls.
  void fail_reads(bool on) { fail_reads_ = on; }
  void fail_writes(bool on) { fail_writes_ = on; }
  [[nodiscard]] std::optional<std::string> peek(const std::string& account) const;
  [[nodiscard]] std::size_t item_count() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> items_;
  bool fail_reads_ = false;
  bool fail_writes_ = false;
};

}  // namespace sentrel::testing
