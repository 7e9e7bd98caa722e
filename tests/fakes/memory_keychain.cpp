#include "fakes/memory_keychain.h"

namespace sentrel::testing {

Result<std::optional<std::string>> MemoryKeychain::get(std::string_view account) {
  std::lock_guard lock(mutex_);
  if (fail_reads_) return fail("keychain unavailable");
  const auto it = items_.find(account);
  if (it == items_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status MemoryKeychain::set(std::string_view account, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (fail_writes_) return fail("write refused");
  items_.insert_or_assign(std::string(account), std::string(value));
  return ok();
}

Status MemoryKeychain::remove(std::string_view account) {
  std::lock_guard lock(mutex_);
  if (fail_writes_) return fail("write refused");
  if (const auto it = items_.find(account); it != items_.end()) items_.erase(it);
  return ok();
}

std::optional<std::string> MemoryKeychain::peek(const std::string& account) const {
  std::lock_guard lock(mutex_);
  const auto it = items_.find(account);
  return it == items_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::size_t MemoryKeychain::item_count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace sentrel::testing
