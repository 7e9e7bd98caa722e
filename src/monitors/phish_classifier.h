#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace sentrel::phishsim {

// One suspicious link found on the clipboard.
struct PhishAlert {
  std::int64_t ts = 0;  // when it was classified, ms since the epoch
  std::string url;      // the link as it stood in the clipboard text
  std::string reason;
  std::string severity;  // "high", "medium" or "low"
};

// Compact JSON: {"ts":..,"url":..,"reason":..,"severity":..}.
[[nodiscard]] std::string to_json(const PhishAlert& alert);

// The alert for a link that contains a brand look-alike domain ("high"), a top-level
// domain favoured by phishing campaigns ("medium") or a link shortener ("low"), tested
// in that order on the lower-cased link as plain substrings; none when nothing hits.
// The clock is read only when an alert is made.
[[nodiscard]] std::optional<PhishAlert> classify(std::string_view url, platform::Clock& clock);

}  // namespace sentrel::phishsim
