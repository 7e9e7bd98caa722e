#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::sensitive {

// Banking and crypto domains whose presence in the context withholds a capture, in the
// order they are tested.
inline constexpr std::array<std::string_view, 19> kBankingDomains = {
    "chase.com",
    "bankofamerica.com",
    "wellsfargo.com",
    "citi.com",
    "citibank.com",
    "hsbc.com",
    "barclays.co.uk",
    "kbc.be",
    "ing.be",
    "ing.com",
    "belfius.be",
    "argenta.be",
    "bnpparibasfortis.be",
    "bnpparibas.com",
    "paypal.com",
    "coinbase.com",
    "binance.com",
    "kraken.com",
    "metamask.io",
};

// Application-name terms of the system's credential dialogs, tested as substrings in order.
inline constexpr std::array<std::string_view, 5> kSystemDialogTerms = {
    "securityagent", "authorizationhost", "coreauthd", "localauthentication", "loginwindow",
};

// Password managers, each compared with the whole (trimmed, lower-cased) application name.
inline constexpr std::array<std::string_view, 14> kPasswordManagers = {
    "keeper",      "enpass",      "secrets",     "dashlane",        "lastpass",
    "nordpass",    "1password",   "bitwarden",   "strongbox",       "keepassxc",
    "1password 7", "1password 8", "proton pass", "keychain access",
};

// Why a capture must not be taken.
struct Suppression {
  enum class Kind { PasswordManager, SystemDialog, SecureInput, BankingSite };

  Kind kind = Kind::SecureInput;
  // The application name as matched, the dialog term or the domain; empty for SecureInput.
  std::string matched;

  // The reason text shown in the thought and stored in the egress log, e.g.
  // "password manager in focus (1password 7)".
  [[nodiscard]] std::string reason() const;

  bool operator==(const Suppression&) const = default;
};

// Whether the user is on a surface that must never be captured; the first rule that
// applies wins: system credential dialog, password manager (both from the application
// name), secure text entry, then a banking or crypto domain anywhere in a context string
// (the application name, when not empty, followed by the clipboard's links). Plain
// substring and equality tests on lower-cased text; no URL parsing.
[[nodiscard]] std::optional<Suppression> should_suppress(std::string_view app_name,
                                                         const std::vector<std::string>& context,
                                                         bool secure_input);

}  // namespace sentrel::sensitive
