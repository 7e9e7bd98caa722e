#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::util {

// Bytes as UTF-8 text: valid sequences unchanged, each maximal invalid subpart replaced
// by U+FFFD (the replacement rule of the Unicode standard).
std::string decode_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// The UTF-8 sequence starting at byte `at` (< bytes.size()): its length when it is valid,
// with its code point in *code_point; otherwise the length of its maximal invalid subpart
// negated (at least 1 byte), following the well-formed byte table of Unicode.
int decode_sequence(std::string_view bytes, std::size_t at, char32_t* code_point);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// The code points of valid UTF-8 text (invalid bytes read as U+FFFD).
std::vector<char32_t> code_points(std::string_view text);

// Number of characters (Unicode scalar values) of valid UTF-8 text.
std::size_t char_count(std::string_view text);

// The first `count` characters of valid UTF-8 text (all of it when shorter).
std::string_view take_chars(std::string_view text, std::size_t count);

}  // namespace sentrel::util
