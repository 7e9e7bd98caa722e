#pragma once

#include <string_view>

namespace sentrel::util {

// Writes the text and a line feed to standard error in one write, so that the lines of
// concurrent threads never interleave.
void write_stderr_line(std::string_view text);

}  // namespace sentrel::util
