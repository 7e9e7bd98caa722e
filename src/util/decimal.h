#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sentrel::util {

// The whole text read as a decimal number: ASCII digits only (no sign, no blank), at
// most 2^64 - 1. None for anything else, the empty text included.
[[nodiscard]] std::optional<std::uint64_t> parse_decimal(std::string_view text);

}  // namespace sentrel::util
