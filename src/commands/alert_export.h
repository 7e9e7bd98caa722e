#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace sentrel::commands {

// The export's filter; "all" or an empty text in verdict or category means no filter.
struct AlertFilter {
  std::optional<std::string> verdict;
  std::optional<std::string> category;
  std::optional<std::uint64_t> since_ts;  // ms since the epoch, inclusive
};

// Reads the page's filter value; never fails. Members of the wrong kind, and every value
// that is not an object, count as absent.
[[nodiscard]] AlertFilter parse_filter(const std::optional<nlohmann::json>& value);

// "norva-agent-alerts-<seconds>.json".
[[nodiscard]] std::string export_file_name(std::uint64_t unix_seconds);

// Writes the export text into `folder` (the download folder, or the home folder when there
// is none; none when neither exists), replacing a file of the same name, and answers its
// path as UTF-8 text. The folder is never created.
// Errors: "no export directory", "write export: <cause>".
[[nodiscard]] Result<std::string> write_export(const std::optional<std::filesystem::path>& folder,
                                               std::string_view text, std::uint64_t unix_seconds);

}  // namespace sentrel::commands
