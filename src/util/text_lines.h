#pragma once

#include <string_view>
#include <vector>

namespace sentrel::util {

// The lines of a text: a line ends at a line feed, and a carriage return right before
// the line feed is dropped. A text that ends with a line feed has no empty last line.
[[nodiscard]] std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace sentrel::util
