#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::prefilter {

// One fired rule of the local link screening.
struct Finding {
  std::string kind;      // "no_https", "suspicious_tld", "idn_homograph",
                         // "brand_impersonation", "ip_host" or "deep_subdomain"
  std::string severity;  // "high" or "medium"
  std::string detail;    // one sentence for the user

  bool operator==(const Finding&) const = default;
};

// The findings in the order they fired and the sum of their weights
// ("high" 40, "medium" 20, anything else 5).
struct PrefilterResult {
  std::vector<Finding> findings;
  std::uint32_t score = 0;
};

struct SuspiciousTld {
  std::string_view tld;
  std::string_view severity;
};

// Top-level domains abused for short-lived phishing kits, in the order they are tested.
inline constexpr std::array<SuspiciousTld, 28> SUSPICIOUS_TLDS = {{
    {"zip", "high"},      {"mov", "high"},       {"review", "medium"},  {"country", "medium"},
    {"kim", "high"},      {"cricket", "medium"}, {"science", "medium"}, {"work", "medium"},
    {"party", "medium"},  {"gq", "high"},        {"link", "medium"},    {"top", "high"},
    {"click", "medium"},  {"rest", "medium"},    {"fit", "medium"},     {"support", "medium"},
    {"cf", "high"},       {"tk", "high"},        {"ml", "high"},        {"ga", "high"},
    {"xin", "medium"},    {"racing", "medium"},  {"win", "medium"},     {"download", "medium"},
    {"stream", "medium"}, {"bid", "medium"},     {"loan", "medium"},    {"lol", "medium"},
}};

// Brand words whose look-alikes in a host count as impersonation, in the order they are
// tested. A brand of fewer than 5 bytes is a short brand (word-boundary matching, one edit).
inline constexpr std::array<std::string_view, 41> BRANDS = {
    "paypal",  "apple",      "icloud",    "google",     "microsoft",    "office365",  "amazon",
    "netflix", "facebook",   "instagram", "whatsapp",   "chase",        "bofa",       "wellsfargo",
    "citi",    "hsbc",       "barclays",  "kbc",        "ing",          "belfius",    "argenta",
    "fortis",  "bnpparibas", "norva",     "norvacover", "hearthwarden", "tallowmark", "fsma",
    "nbb",     "belgium",    "binance",   "coinbase",   "kraken",       "metamask",   "trezor",
    "ledger",  "docusign",   "dropbox",   "github",     "linkedin",     "slack",
};

// All rules on one context string (a link or any other text, such as an application
// name: a host is extracted from every text without a URL parser).
[[nodiscard]] PrefilterResult check_url(std::string_view text);

// check_url on every context string in order, findings concatenated and scores added.
[[nodiscard]] PrefilterResult screen_context(const std::vector<std::string>& context);

// Look-alike characters replaced: 0->o, 1 ! |->l, 3->e, $->s, @->a, A-Z lower-cased.
[[nodiscard]] std::string normalize_lookalikes(std::string_view text);

// Whether `needle` occurs in `haystack` with "-", "." or "_" (or the text's edge) on
// both sides; overlapping occurrences are considered.
[[nodiscard]] bool word_boundary_contains(std::string_view haystack, std::string_view needle);

// Levenshtein distance over Unicode characters (insert, delete, substitute cost 1).
[[nodiscard]] std::uint32_t levenshtein(std::string_view a, std::string_view b);

}  // namespace sentrel::prefilter
