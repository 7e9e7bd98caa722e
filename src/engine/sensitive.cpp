#include "engine/sensitive.h"

#include <algorithm>

#include "util/unicode.h"

namespace sentrel::sensitive {

std::string Suppression::reason() const {
  switch (kind) {
    case Kind::PasswordManager:
      return "password manager in focus (" + matched + ")";
    case Kind::SystemDialog:
      return "system credential dialog (" + matched + ")";
    case Kind::SecureInput:
      return "secure text input active";
    case Kind::BankingSite:
      return "banking site (" + matched + ")";
  }
  return {};
}

std::optional<Suppression> should_suppress(std::string_view app_name,
                                           const std::vector<std::string>& context,
                                           bool secure_input) {
  const std::string name = util::to_lower(util::trim(app_name));
  if (!name.empty()) {
    for (const std::string_view term : kSystemDialogTerms) {
      if (name.find(term) != std::string::npos) {
        return Suppression{Suppression::Kind::SystemDialog, std::string(term)};
      }
    }
    if (std::find(kPasswordManagers.begin(), kPasswordManagers.end(), name) !=
        kPasswordManagers.end()) {
      return Suppression{Suppression::Kind::PasswordManager, name};
    }
  }
  if (secure_input) return Suppression{Suppression::Kind::SecureInput, {}};
  for (const std::string& entry : context) {
    const std::string lowered = util::to_lower(entry);
    for (const std::string_view domain : kBankingDomains) {
      if (lowered.find(domain) != std::string::npos) {
        return Suppression{Suppression::Kind::BankingSite, std::string(domain)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace sentrel::sensitive
