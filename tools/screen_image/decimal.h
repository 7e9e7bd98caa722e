#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sentrel::screen_image {

// A non-empty run of decimal digits as a number, saturating at the largest value (a
// region or a size beyond any screen clips the same way); nullopt for anything else.
inline std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    const auto next = value * 10 + static_cast<std::uint64_t>(digit - '0');
    value = (value > UINT64_MAX / 10 || next < value * 10) ? UINT64_MAX : next;
  }
  return value;
}

}  // namespace sentrel::screen_image
