#pragma once

#include <string>
#include <string_view>

namespace sentrel::util {

// Full Unicode lower-casing, locale-independent (U+0130 becomes "i̇", final sigma handled).
std::string to_lower(std::string_view text);

// The text without leading and trailing Unicode white space (the White_Space property).
std::string_view trim(std::string_view text);

// Whether a code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// Whether a code point is alphabetic or numeric in the Unicode sense
// (Alphabetic property, or general category Nd, Nl or No).
bool is_alphanumeric(char32_t code_point);

}  // namespace sentrel::util
