#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sentrel::store {

// The whole file as text; none when it cannot be read or is not valid UTF-8.
[[nodiscard]] std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace sentrel::store
