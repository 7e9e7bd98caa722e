#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Lenient lookups in parsed JSON for readers that take what fits and skip the rest.
namespace sentrel::json {

// The member `key` of an object; null when the value is not an object or lacks the key.
[[nodiscard]] const nlohmann::json* find_member(const nlohmann::json& value, std::string_view key);

// The text of the member `key`; none when there is no such member or it is not a string.
[[nodiscard]] std::optional<std::string> string_member(const nlohmann::json& value,
                                                       std::string_view key);

// A JSON integer from 0 to 2^64 - 1, whether held as unsigned (what the parser makes of a
// non-negative number) or as signed (a value built in code); none for anything else.
[[nodiscard]] std::optional<std::uint64_t> as_unsigned(const nlohmann::json& value);

}  // namespace sentrel::json
