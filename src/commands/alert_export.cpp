#include "commands/alert_export.h"

#include "util/file_io.h"
#include "util/utf8.h"

namespace sentrel::commands {

namespace {

std::optional<std::string> string_member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::uint64_t> unsigned_member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(it->get<std::int64_t>());
  }
  return std::nullopt;
}

}  // namespace

AlertFilter parse_filter(const std::optional<nlohmann::json>& value) {
  AlertFilter filter;
  if (!value || !value->is_object()) return filter;
  filter.verdict = string_member(*value, "verdict");
  filter.category = string_member(*value, "category");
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
