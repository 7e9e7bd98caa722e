#pragma once

#include <cstdint>
#include <cstring>

namespace sentrel::util {

// Tests on eight bytes of text at once, read as one 64-bit word: scanners skip words in
// which no byte can matter and look at the others byte by byte. Each test may answer true
// when no byte matches (rarely), never false when one does.

[[nodiscard]] inline std::uint64_t load_word(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Some byte is below `limit` (at most 0x80).
[[nodiscard]] inline bool any_byte_below(std::uint64_t word, unsigned char limit) {
  return ((word - kEachByte * limit) & ~word & kHighBits) != 0;
}

// Some byte equals `value`.
[[nodiscard]] inline bool any_byte_is(std::uint64_t word, unsigned char value) {
  return any_byte_below(word ^ (kEachByte * value), 1);
}

// Some byte is outside ASCII.
[[nodiscard]] inline bool any_byte_above_ascii(std::uint64_t word) {
  return (word & kHighBits) != 0;
}

}  // namespace sentrel::util
