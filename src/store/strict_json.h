#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "util/result.h"

namespace sentrel::store {

// Parses one JSON value that has nothing but JSON white space around it (a leading
// byte-order mark is refused), and refuses a top-level object that repeats one of the
// `watched` keys. A DOM keeps only the last of a repeated key, so the repeat has to be
// caught while reading the text. Error: the parser's message, "byte-order mark before the value" or
// "duplicate field `<key>`".
[[nodiscard]] Result<nlohmann::json> parse_watching_duplicates(
    std::string_view text, std::span<const std::string_view> watched);

// The kind of a JSON value as reader errors name it ("string", "negative integer", ...).
[[nodiscard]] const char* json_kind(const nlohmann::json& value);

}  // namespace sentrel::store
