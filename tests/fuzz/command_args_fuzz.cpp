// The page's argument object as a command reads it, from its parsed value and its own
// text: every argument kind and the export filter, over arbitrary JSON no deeper than a
// bridge message may be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "commands/alert_export.h"
#include "commands/call_message.h"
#include "commands/command_args.h"
#include "util/json_text.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (sentrel::json::nests_deeper_than(text, sentrel::commands::kMaxMessageDepth)) return 0;
  const nlohmann::json args = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return 0;

  const sentrel::commands::ArgReader reader("sentrel_fuzz", args, text);
  for (const char* key : {"interval_ms", "limit", "id", "attach_screen", "filter", "settings"}) {
    // A member's own text is exactly the value that parsing kept.
    const auto member = sentrel::json::member_text(text, key);
    check(member.has_value() == (args.is_object() && args.contains(key)));
    if (member) check(nlohmann::json::parse(*member, nullptr, false) == args[key]);
    if (auto number = reader.u32(key)) check(*number <= std::numeric_limits<std::uint32_t>::max());
    (void)reader.u64(key);
    (void)reader.text(key);
    (void)reader.boolean(key);
    (void)reader.value(key);
    (void)reader.settings(key);
    (void)reader.optional_text(key);
    (void)reader.optional_boolean(key);
    if (auto value = reader.optional_value(key)) {
      check(!*value || !(*value)->is_null());
      (void)sentrel::commands::parse_filter(*value);
    }
  }
  const auto filter = sentrel::commands::parse_filter(args);
  if (!args.is_object()) check(!filter.verdict && !filter.category && !filter.since_ts);
  return 0;
}
