#include "engine/sensitive.h"

#include <gtest/gtest.h>

namespace sentrel::sensitive {
namespace {

using Kind = Suppression::Kind;

TEST(Sensitive, FirstMatchingRuleWins) {
  const struct {
    std::string name;
    std::vector<std::string> context;
    bool secure;
    std::optional<Suppression> expected;
    std::string reason;
  } cases[] = {
      {"  1Password 7 ",
       {},
       false,
       Suppression{Kind::PasswordManager, "1password 7"},
       "password manager in focus (1password 7)"},
      {"Keychain Access",
       {},
       false,
       Suppression{Kind::PasswordManager, "keychain access"},
       "password manager in focus (keychain access)"},
      {"SECURITYAGENT",
       {},
       false,
       Suppression{Kind::SystemDialog, "securityagent"},
       "system credential dialog (securityagent)"},
      {"com.apple.LocalAuthentication.UIAgent",
       {},
       false,
       Suppression{Kind::SystemDialog, "localauthentication"},
       "system credential dialog (localauthentication)"},
      // Password managers must match the whole name.
      {"keeper notes", {}, false, std::nullopt, ""},
      // A system dialog wins over secure entry, secure entry over a banking link.
      {"loginwindow",
       {"loginwindow"},
       true,
       Suppression{Kind::SystemDialog, "loginwindow"},
       "system credential dialog (loginwindow)"},
      {"Safari",
       {"Safari", "https://www.chase.com/"},
       true,
       Suppression{Kind::SecureInput, ""},
       "secure text input active"},
      {"", {}, true, Suppression{Kind::SecureInput, ""}, "secure text input active"},
      // Domains are substrings of any context string, lower-cased, anywhere.
      {"Safari",
       {"Safari", "https://login.PayPal.com.example.net/x"},
       false,
       Suppression{Kind::BankingSite, "paypal.com"},
       "banking site (paypal.com)"},
      {"Firefox",
       {"Firefox", "https://example.com/?next=online.citi.com.evil.example"},
       false,
       Suppression{Kind::BankingSite, "citi.com"},
       "banking site (citi.com)"},
      {"Firefox",
       {"Firefox", "https://www.barclays.co.uk", "https://kraken.com"},
       false,
       Suppression{Kind::BankingSite, "barclays.co.uk"},
       "banking site (barclays.co.uk)"},
      // The first string that holds any domain decides, then the first domain of the list.
      {"Firefox",
       {"Firefox", "https://metamask.io/?r=chase.com", "https://chase.com"},
       false,
       Suppression{Kind::BankingSite, "chase.com"},
       "banking site (chase.com)"},
      // The application name is the first context string.
      {"coinbase.com - Wallet",
       {"coinbase.com - Wallet"},
       false,
       Suppression{Kind::BankingSite, "coinbase.com"},
       "banking site (coinbase.com)"},
      {"", {}, false, std::nullopt, ""},
      {"Terminal", {"Terminal", "https://example.org"}, false, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto got = should_suppress(c.name, c.context, c.secure);
    EXPECT_EQ(got, c.expected) << c.name;
    if (got) {
      EXPECT_EQ(got->reason(), c.reason);
    }
  }
}

TEST(Sensitive, DomainListMatchesItsDescription) {
  std::size_t com = 0, be = 0, uk = 0, io = 0;
  for (const std::string_view domain : kBankingDomains) {
    if (domain.ends_with(".com")) ++com;
    if (domain.ends_with(".be")) ++be;
    if (domain.ends_with(".co.uk")) ++uk;
    if (domain.ends_with(".io")) ++io;
  }
  EXPECT_EQ(com, 12u);
  EXPECT_EQ(be, 5u);
  EXPECT_EQ(uk, 1u);
  EXPECT_EQ(io, 1u);
  // Citi's shorter domain comes first; ING's Belgian one before its international one.
  EXPECT_EQ(kBankingDomains[3], "citi.com");
  EXPECT_EQ(kBankingDomains[4], "citibank.com");
  EXPECT_EQ(kBankingDomains[8], "ing.be");
  EXPECT_EQ(kBankingDomains[9], "ing.com");
}

}  // namespace
}  // namespace sentrel::sensitive
