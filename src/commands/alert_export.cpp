#include "commands/alert_export.h"

#include "util/file_io.h"
#include "util/json_read.h"
#include "util/utf8.h"

namespace sentrel::commands {

namespace {

std::optional<std::uint64_t> unsigned_member(const nlohmann::json& object, const char* key) {
  const nlohmann::json* member = json::find_member(object, key);
  return member != nullptr ? json::as_unsigned(*member) : std::nullopt;
}

}  // namespace

AlertFilter parse_filter(const std::optional<nlohmann::json>& value) {
  AlertFilter filter;
  if (!value || !value->is_object()) return filter;
  filter.verdict = json::string_member(*value, "verdict");
  filter.category = json::string_member(*value, "category");
  filter.since_ts = unsigned_member(*value, "since_ts");
  return filter;
}

std::string export_file_name(std::uint64_t unix_seconds) {
  return "norva-agent-alerts-" + std::to_string(unix_seconds) + ".json";
}

Result<std::string> write_export(const std::optional<std::filesystem::path>& folder,
                                 std::string_view text, std::uint64_t unix_seconds) {
  if (!folder) return fail("no export directory");
  const std::filesystem::path path = *folder / export_file_name(unix_seconds);
  if (auto written = util::write_whole_file(path, text); !written) {
    return fail("write export: " + written.error());
  }
  return util::decode_lossy(path.string());
}

}  // namespace sentrel::commands
