#include "monitors/phish_classifier.h"

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"

namespace sentrel::phishsim {
namespace {

TEST(PhishClassifier, FirstHitOfTheThreeTablesInOrder) {
  const std::string dash = "\xe2\x80\x94";
  const struct {
    const char* url;
    const char* severity;  // nullptr: no alert
    std::string reason;
  } cases[] = {
      {"https://paypa1.com/login", "high",
       "Look-alike domain " + dash + " looks like paypal.com but is not."},
      {"https://accounts.G00GLE.com/x", "high",
       "Look-alike domain " + dash + " looks like google.com but is not."},
      {"https://micr0soft.com.tk/", "high",
       "Look-alike domain " + dash + " looks like microsoft.com but is not."},
      {"https://app1e.com", "high",
       "Look-alike domain " + dash + " looks like apple.com but is not."},
      {"https://example.com/?r=amaz0n.com", "high",
       "Look-alike domain " + dash + " looks like amazon.com but is not."},
      {"http://free-prize.tk", "medium", "Suspicious TLD (.tk). Often used in phishing campaigns."},
      {"http://login.click.ru/", "medium",
       "Suspicious TLD (.ru). Often used in phishing campaigns."},
      {"https://www.cnn.com", "medium", "Suspicious TLD (.cn). Often used in phishing campaigns."},
      {"https://example.com/files/report.ZIP", "medium",
       "Suspicious TLD (.zip). Often used in phishing campaigns."},
      {"https://bit.ly/3xYz", "low", "URL shortener (bit.ly). Hides the real destination."},
      {"https://bit.lyrics.example.com", "low",
       "URL shortener (bit.ly). Hides the real destination."},
      {"https://example.com/?next=TinyURL.com/abc", "low",
       "URL shortener (tinyurl.com). Hides the real destination."},
      {"https://shorturl.at/aBc12", "low",
       "URL shortener (shorturl.at). Hides the real destination."},
      {"https://www.microsoft.com/", nullptr, ""},
      {"https://reddit.com/r/all", nullptr, ""},
      {"https://example.com/paypal.com", nullptr, ""},
      {"", nullptr, ""},
  };
  testing::FakeClock clock(1'700'000'000'123);
  for (const auto& c : cases) {
    const auto alert = classify(c.url, clock);
    if (c.severity == nullptr) {
      EXPECT_FALSE(alert) << c.url;
      continue;
    }
    ASSERT_TRUE(alert) << c.url;
    EXPECT_EQ(alert->severity, c.severity) << c.url;
    EXPECT_EQ(alert->reason, c.reason) << c.url;
    EXPECT_EQ(alert->url, c.url);  // case unchanged
    EXPECT_EQ(alert->ts, 1'700'000'000'123);
  }
}

// Entries of one table can hold one another ("cutt.ly" holds "t.ly"): each service's
// own link must still be named after that service.
TEST(PhishClassifier, EveryShortenerNamesItsOwnService) {
  testing::FakeClock clock;
  for (const char* service : {"bit.ly", "tinyurl.com", "t.ly", "goo.gl", "ow.ly", "is.gd",
                              "buff.ly", "cutt.ly", "rebrand.ly", "shorturl.at"}) {
    const auto alert = classify(std::string("https://") + service + "/abc", clock);
    ASSERT_TRUE(alert) << service;
    EXPECT_EQ(alert->reason,
              std::string("URL shortener (") + service + "). Hides the real destination.");
    EXPECT_EQ(alert->severity, "low");
  }
}

TEST(PhishClassifier, LowerCasesWithFullUnicodeRulesAndSurvivesBadBytes) {
  testing::FakeClock clock;
  EXPECT_TRUE(classify("https://\xc3\x89vil.PAYPA1.COM", clock));
  EXPECT_FALSE(classify("https://\xff\xfe\x80.example", clock));
  EXPECT_TRUE(classify("https://\xff.tk", clock));
}

TEST(PhishAlertJson, KeysInOrderAndTheDashUnescaped) {
  const PhishAlert alert{-5, "https://x.tk/\"q\"", "Look-alike domain \xe2\x80\x94 x", "high"};
  EXPECT_EQ(to_json(alert), R"({"ts":-5,"url":"https://x.tk/\"q\"","reason":"Look-alike domain )"
                            "\xe2\x80\x94"
                            R"( x","severity":"high"})");
  const PhishAlert late{INT64_MAX, "u", "r", "low"};
  EXPECT_EQ(to_json(late), R"({"ts":9223372036854775807,"url":"u","reason":"r","severity":"low"})");
}

}  // namespace
}  // namespace sentrel::phishsim
