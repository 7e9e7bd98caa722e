#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sentrel::util {

// The instant of an RFC 3339 date-time with offset ("1970-01-01T00:00:01Z",
// "2024-05-01t12:00:00.250+02:00"), in milliseconds since the Unix epoch: whole seconds
// times 1000 plus the whole milliseconds of the fraction; negative before 1970.
// None when the text is not such a date-time (a date alone, no offset, an impossible
// day or time, trailing characters).
[[nodiscard]] std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text);

}  // namespace sentrel::util
