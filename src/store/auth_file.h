#pragma once

#include <optional>
#include <string_view>

#include "store/records.h"

namespace sentrel::store {

// The legacy sign-in file "auth.json" in the data directory; none when the directory
// cannot be found, the file cannot be read as UTF-8 or does not follow the reading rules.
[[nodiscard]] std::optional<StoredAuth> load_auth_file();

// The reading rules of the legacy file: an object with string token, email and name
// (no repeats), or an array of exactly three strings.
[[nodiscard]] std::optional<StoredAuth> read_stored_auth(std::string_view text);

// Removes "auth.json" and then "auth.tmp", ignoring every failure.
void delete_auth_file();

}  // namespace sentrel::store
