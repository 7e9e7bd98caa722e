#include "engine/prefilter.h"

#include <gtest/gtest.h>

namespace sentrel::prefilter {
namespace {

// A finding as "kind" or, for brands, "brand_impersonation:<brand>".
std::vector<std::string> labels_of(const PrefilterResult& result) {
  std::vector<std::string> out;
  for (const Finding& finding : result.findings) {
    std::string label = finding.kind;
    if (finding.kind == "brand_impersonation") {
      const auto open = finding.detail.find('"');
      label += ":" + finding.detail.substr(open + 1, finding.detail.rfind('"') - open - 1);
    }
    out.push_back(label);
  }
  return out;
}

TEST(Prefilter, ScoresContextStringsRuleByRule) {
  const struct {
    std::string text;
    std::vector<std::string> findings;
    std::uint32_t score;
  } cases[] = {
      // Application names are screened too.
      {"Google Chrome", {"brand_impersonation:google"}, 40},
      {"Microsoft Outlook", {"brand_impersonation:microsoft"}, 40},
      {"Slack", {}, 0},
      {"Finder", {}, 0},
      // The brand's own domain, whatever its subdomains.
      {"https://www.paypal.com/signin", {}, 0},
      {"https://www.www.google.com", {}, 0},
      {"https://login.microsoft.com", {}, 0},
      // Look-alikes: normalised digits, containment, edit distance.
      {"http://paypa1.com", {"no_https", "brand_impersonation:paypal"}, 60},
      {"https://paypal-login.example.com", {"brand_impersonation:paypal"}, 40},
      {"https://micr0soft-support.com", {"brand_impersonation:microsoft"}, 40},
      {"https://dropbax.com", {"brand_impersonation:dropbox"}, 40},
      {"https://drapbax.com", {"brand_impersonation:dropbox"}, 40},  // two edits
      {"https://drapbaxx.com", {}, 0},                               // three edits
      {"https://ledgerr.io", {"brand_impersonation:ledger"}, 40},
      // Short brands need a word boundary, or exactly one edit.
      {"https://bing.com", {"brand_impersonation:ing"}, 40},
      {"https://ing-secure.example.net", {"brand_impersonation:ing"}, 40},
      {"https://my-citi.net", {"brand_impersonation:citi"}, 40},
      {"https://citi.com", {}, 0},
      // A label equal to a brand under another registrable name is not a look-alike.
      {"https://user@paypal.com.evil.top:443/x", {"suspicious_tld"}, 40},
      {"https://appleid.apple.com.verify.gq",
       {"suspicious_tld", "brand_impersonation:apple", "deep_subdomain"},
       100},
      // Internationalised hosts, in either form.
      {"https://xn--pypal-4ve.com", {"idn_homograph"}, 40},
      {"https://\xd1\x80\xd0\xb0ypal.com", {"idn_homograph", "brand_impersonation:paypal"}, 80},
      // Raw IP hosts.
      {"http://192.168.1.1/admin", {"no_https", "ip_host"}, 60},
      {"https://[::1]:8080/", {"ip_host"}, 40},
      {"https://1.2.3", {}, 0},
      {"https://1..3.4", {}, 0},
      {"https://1.2.3.x", {}, 0},
      // Subdomain depth.
      {"https://a.b.c.d.e", {"deep_subdomain"}, 20},
      {"https://a.b.c.d", {}, 0},
      {"https://accounts.google.com.evil.review", {"suspicious_tld", "deep_subdomain"}, 40},
      // Plain HTTP and abused top-level domains.
      {"http://evil.zip", {"no_https", "suspicious_tld"}, 60},
      {"https://evil.zip", {"suspicious_tld"}, 40},
      {"https://http://evil.kim", {"suspicious_tld"}, 40},
      // No host: nothing at all, not even plain HTTP.
      {"https://", {}, 0},
      {"http://", {}, 0},
      {"", {}, 0},
      // Scheme prefixes are only stripped in lower case.
      {"HTTP://PAYPA1.COM", {}, 0},
  };
  for (const auto& c : cases) {
    const PrefilterResult result = check_url(c.text);
    EXPECT_EQ(labels_of(result), c.findings) << c.text;
    EXPECT_EQ(result.score, c.score) << c.text;
  }
}

TEST(Prefilter, FindingsCarryTheirExactTexts) {
  const PrefilterResult result = check_url("http://x.secure-paypa1.a.b.tk/login");
  const std::vector<Finding> expected = {
      {"no_https", "medium", "Page served over plain HTTP; any password or card field is exposed."},
      {"suspicious_tld", "high", ".tk is heavily abused for short-lived phishing kits."},
      {"brand_impersonation", "high", "Domain looks like an impersonation of \"paypal\"."},
      {"deep_subdomain", "medium", "Unusually deep subdomain chain (5 labels)."},
  };
  EXPECT_EQ(result.findings, expected);
  EXPECT_EQ(result.score, 120u);

  const PrefilterResult medium_tld = check_url("https://offer.support");
  ASSERT_EQ(medium_tld.findings.size(), 1u);
  EXPECT_EQ(medium_tld.findings[0],
            (Finding{"suspicious_tld", "medium",
                     ".support is heavily abused for short-lived phishing kits."}));

  const PrefilterResult idn_and_ip = check_url("https://xn--e1a.1.2.3");
  EXPECT_EQ(idn_and_ip.findings[0],
            (Finding{"idn_homograph", "high",
                     "Domain uses internationalized characters mimicking ASCII letters."}));
  EXPECT_EQ(
      check_url("https://10.0.0.1").findings,
      (std::vector<Finding>{{"ip_host", "high", "URL points to a raw IP address, not a domain."}}));
}

TEST(Prefilter, TheHostIsTheAuthorityWithoutUserPartAndPort) {
  // The host decides, not the path or query: a brand or a TLD there is ignored.
  EXPECT_EQ(check_url("https://example.com/paypal.zip?x=evil.tk#a.b.c.d.e").score, 0u);
  EXPECT_EQ(labels_of(check_url("https://paypal.com@evil.zip")),
            std::vector<std::string>{"suspicious_tld"});
  EXPECT_EQ(labels_of(check_url("https://EVIL.ZIP:8443")),
            std::vector<std::string>{"suspicious_tld"});
}

TEST(Prefilter, ScreeningAContextAddsEveryStringInOrder) {
  const PrefilterResult result =
      screen_context({"Google Chrome", "https://ok.example.com", "http://evil.zip"});
  EXPECT_EQ(labels_of(result),
            (std::vector<std::string>{"brand_impersonation:google", "no_https", "suspicious_tld"}));
  EXPECT_EQ(result.score, 100u);
  const PrefilterResult empty = screen_context({});
  EXPECT_TRUE(empty.findings.empty());
  EXPECT_EQ(empty.score, 0u);
}

TEST(Prefilter, TablesKeepTheirOrderAndSeverities) {
  EXPECT_EQ(SUSPICIOUS_TLDS.front().tld, "zip");
  EXPECT_EQ(SUSPICIOUS_TLDS.back().tld, "lol");
  std::vector<std::string_view> high;
  for (const auto& entry : SUSPICIOUS_TLDS) {
    if (entry.severity == "high") high.push_back(entry.tld);
  }
  EXPECT_EQ(high, (std::vector<std::string_view>{"zip", "mov", "kim", "gq", "top", "cf", "tk", "ml",
                                                 "ga"}));
  EXPECT_EQ(BRANDS.front(), "paypal");
  EXPECT_EQ(BRANDS.back(), "slack");
  // Brands are tested in table order: the first hit is reported first.
  EXPECT_EQ(labels_of(check_url("https://paypal-apple.example.com")),
            (std::vector<std::string>{"brand_impersonation:paypal", "brand_impersonation:apple"}));
}

TEST(Prefilter, NormalizesLookalikeCharacters) {
  EXPECT_EQ(normalize_lookalikes("P4YPA1-l0g!n|$3cur@"), "p4ypal-loglnlsecura");
  EXPECT_EQ(normalize_lookalikes("\xc3\x89"
                                 "0"),
            "\xc3\x89"
            "o");  // non-ASCII unchanged
}

TEST(Prefilter, WordBoundaryContainment) {
  const struct {
    std::string haystack;
    std::string needle;
    bool found;
  } cases[] = {
      {"ing", "ing", true},        {"ing-secure", "ing", true}, {"my.ing_x", "ing", true},
      {"bing", "ing", false},      {"ingx", "ing", false},      {"king-ing", "ing", true},
      {"inging.ing", "ing", true}, {"ingo", "ing", false},      {"", "ing", false},
      {"x-kbc", "kbc", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_boundary_contains(c.haystack, c.needle), c.found) << c.haystack;
  }
}

TEST(Prefilter, LevenshteinCountsCharactersNotBytes) {
  const struct {
    std::string a;
    std::string b;
    std::uint32_t distance;
  } cases[] = {
      {"", "", 0},
      {"abc", "", 3},
      {"", "paypal", 6},
      {"paypal", "paypal", 0},
      {"paypa1", "paypal", 1},
      {"kitten", "sitting", 3},
      {"\xd1\x80\xd0\xb0ypal", "paypal", 2},  // two Cyrillic letters: two edits, four bytes
      {"\xc3\xa9", "e", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(levenshtein(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(levenshtein(c.b, c.a), c.distance);
  }
}

}  // namespace
}  // namespace sentrel::prefilter
