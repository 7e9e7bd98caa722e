#pragma once

#include <cstdint>

namespace sentrel::util {

// The system wall clock in milliseconds since the Unix epoch (whole seconds times 1000
// plus the whole milliseconds of the fraction); 0 when the clock reads before the epoch.
std::uint64_t unix_ms();

// Adds without wrapping: the sum, or the largest 64-bit value when it would overflow.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Subtracts without wrapping: the difference, or 0 when `b` is the larger (the time since
// a moment that a clock set back puts in the future).
inline std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
  return a >= b ? a - b : 0;
}

}  // namespace sentrel::util
