#include "store/keychain_items.h"

#include "util/utf8.h"

namespace sentrel::auth {

namespace {

// An item is named by the application's service and an account; without an account
// name there is no item to address.
Status check_entry(std::string_view account) {
  if (account.empty()) return fail("account name is empty");
  return ok();
}

}  // namespace

std::string keychain_get(platform::Keychain& keychain, std::string_view account) {
  if (!check_entry(account)) return {};
  auto value = keychain.get(account);
  if (!value || !value->has_value()) return {};
  if (!util::is_valid_utf8(**value)) return {};
  return std::move(**value);
}

Status keychain_set(platform::Keychain& keychain, std::string_view account,
                    std::string_view value) {
  if (auto entry = check_entry(account); !entry) return fail("keychain entry: " + entry.error());
  if (value.empty()) {
    keychain_delete(keychain, account);
    return ok();
  }
  if (auto written = keychain.set(account, value); !written) {
    return fail("keychain set: " + written.error());
  }
  return ok();
}

void keychain_delete(platform::Keychain& keychain, std::string_view account) {
  if (!check_entry(account)) return;
  // A missing item and a failed removal alike leave nothing for the caller to do.
  (void)keychain.remove(account);
}

}  // namespace sentrel::auth
