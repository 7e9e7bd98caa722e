#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Looks at JSON text without building values from it: a parsed value is copied, printed
// and compared recursively, one stack frame per level, and keeps only the last of a
// repeated key.
namespace sentrel::json {

// Whether the arrays and objects of a JSON text nest deeper than `max_depth` levels (the
// outermost one is level 1). Stops reading at the first level too many; a text that is
// not JSON answers false (its parser reports that).
[[nodiscard]] bool nests_deeper_than(std::string_view text, std::size_t max_depth);

// The text of the value of member `key` of the object that `object_text` holds, exactly
// as written; of a repeated key the last, as a parsed object keeps it. None when the text
// is not an object or has no such member. `object_text` must be valid JSON.
[[nodiscard]] std::optional<std::string_view> member_text(std::string_view object_text,
                                                          std::string_view key);

}  // namespace sentrel::json
