#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process_runner.h"

namespace sentrel::engine {

// Every link in `text`, left to right, as the pattern https?://[^\s'"<>]+ finds them: a
// lower-case "http://" or "https://" followed by one or more characters, ending before the
// first Unicode white space, apostrophe, double quote, "<" or ">". Matches do not overlap
// and repeated links stay repeated. Bytes that are not valid UTF-8 read as U+FFFD.
// Shared by the check cycle and the clipboard watcher, so both see the same links.
[[nodiscard]] std::vector<std::string> extract_links(std::string_view text);

// The clipboard's text as UTF-8 (invalid bytes replaced), not trimmed; "" when the
// clipboard program cannot be started or does not exit with status 0. Shared by the
// check cycle and the clipboard watcher, so both read the clipboard the same way.
[[nodiscard]] std::string read_clipboard(platform::ProcessRunner& processes);

}  // namespace sentrel::engine
