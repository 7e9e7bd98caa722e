#include "monitors/phish_classifier.h"

#include <array>
#include <limits>

#include "util/json_writer.h"
#include "util/unicode.h"

namespace sentrel::phishsim {

namespace {

struct LookAlike {
  std::string_view fake;
  std::string_view genuine;
};

// Brand domains with letters swapped for digits of like shape (l -> 1, o -> 0).
constexpr std::array<LookAlike, 5> kLookAlikes{{
    {"paypa1.com", "paypal.com"},
    {"g00gle.com", "google.com"},
    {"micr0soft.com", "microsoft.com"},
    {"app1e.com", "apple.com"},
    {"amaz0n.com", "amazon.com"},
}};

constexpr std::array<std::string_view, 10> kSuspiciousTlds{".tk",    ".zip", ".ru", ".cn", ".biz",
                                                           ".click", ".gq",  ".ml", ".cf", ".ga"};

// Public link-shortening services. "t.co" is deliberately absent: as a plain substring
// it would flag every host ending in "t.com" (microsoft.com, reddit.com, ...). "t.ly"
// comes last because "bit.ly" and "cutt.ly" contain it: earlier, it would name the
// wrong service for their links.
constexpr std::array<std::string_view, 10> kShorteners{
    "bit.ly",  "tinyurl.com", "goo.gl",     "ow.ly",       "is.gd",
    "buff.ly", "cutt.ly",     "rebrand.ly", "shorturl.at", "t.ly"};

PhishAlert make_alert(std::string_view url, std::string reason, std::string_view severity,
                      platform::Clock& clock) {
  const std::uint64_t now = clock.unix_ms();
  const auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return {static_cast<std::int64_t>(now > max ? max : now), std::string(url), std::move(reason),
          std::string(severity)};
}

}  // namespace

std::string to_json(const PhishAlert& alert) {
  json::Writer writer;
  writer.begin_object()
      .key("ts")
      .value(alert.ts)
      .key("url")
      .value(alert.url)
      .key("reason")
      .value(alert.reason)
      .key("severity")
      .value(alert.severity)
      .end_object();
  return writer.take();
}

std::optional<PhishAlert> classify(std::string_view url, platform::Clock& clock) {
  const std::string lower = util::to_lower(url);
  const auto contains = [&](std::string_view needle) {
    return lower.find(needle) != std::string::npos;
  };
  for (const auto& pair : kLookAlikes) {
    if (contains(pair.fake)) {
      return make_alert(
          url,
          "Look-alike domain \xe2\x80\x94 looks like " + std::string(pair.genuine) + " but is not.",
          "high", clock);
    }
  }
  for (const auto tld : kSuspiciousTlds) {
    if (contains(tld)) {
      return make_alert(
          url, "Suspicious TLD (" + std::string(tld) + "). Often used in phishing campaigns.",
          "medium", clock);
    }
  }
  for (const auto shortener : kShorteners) {
    if (contains(shortener)) {
      return make_alert(
          url, "URL shortener (" + std::string(shortener) + "). Hides the real destination.", "low",
          clock);
    }
  }
  return std::nullopt;
}

}  // namespace sentrel::phishsim
