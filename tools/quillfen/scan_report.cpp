#include "scan_report.h"

#include <array>
#include <cstdint>

#include "util/json_writer.h"
#include "util/utf8.h"

namespace sentrel::quillfen {

namespace {
constexpr std::array<const char*, 4> kEcosystems = {"deb", "npm", "pypi", "vscode"};
}

std::string render_report(const std::string& profile, const std::string& root,
                          const Inventory& inventory) {
  std::string out;
  json::Writer started;
  started.begin_object()
      .key("record_type")
      .value("scan_started")
      .key("scanner")
      .value("quillfen")
      .key("scanner_version")
      .value(kScannerVersion)
      .key("profile")
      .value(profile)
      .key("root")
      .value(util::decode_lossy(root))
      .end_object();
  out += started.str();
  out += '\n';

  for (const auto& record : inventory.records) {
    out += to_json_line(record);
    out += '\n';
  }

  json::Writer summary;
  summary.begin_object()
      .key("record_type")
      .value("summary")
      .key("packages")
      .value(static_cast<std::uint64_t>(inventory.records.size()))
      .key("ecosystems")
      .begin_object();
  for (const char* ecosystem : kEcosystems) {
    std::uint64_t count = 0;
    for (const auto& record : inventory.records) count += record.ecosystem == ecosystem ? 1 : 0;
    summary.key(ecosystem).value(count);
  }
  summary.end_object()
      .key("skipped_files")
      .value(static_cast<std::uint64_t>(inventory.skipped_files.size()))
      .end_object();
  out += summary.str();
  out += '\n';
  return out;
}

}  // namespace sentrel::quillfen
