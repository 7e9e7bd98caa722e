#include "monitors/supplychain.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "cloud/service_access.h"
#include "util/json_read.h"
#include "util/text_lines.h"
#include "util/unicode.h"

namespace sentrel::supplychain {

namespace {

using nlohmann::json;

constexpr std::string_view kSchemaVersion = "0.1.0";

// The string at `key`, or `fallback` when the key is absent or holds another type.
std::string string_or(const json& object, std::string_view key, std::string_view fallback) {
  return sentrel::json::string_member(object, key).value_or(std::string(fallback));
}

// A key that cannot be confused between different parts: each part is prefixed with
// its length, so ("a:b", "c") and ("a", "b:c") never meet.
std::string joined_key(std::initializer_list<std::string_view> parts) {
  std::string key;
  for (const auto part : parts) {
    key += std::to_string(part.size());
    key.push_back(':');
    key.append(part);
  }
  return key;
}

PackageRecord package_from(const json& object) {
  PackageRecord record;
  record.ecosystem = util::to_lower(string_or(object, "ecosystem", ""));
  // A present but unusable normalized name is deliberately not replaced by the raw
  // package name: the scanner marked the record as having no usable name.
  if (object.contains("normalized_name")) {
    record.name = util::to_lower(string_or(object, "normalized_name", ""));
  } else {
    record.name = util::to_lower(string_or(object, "package_name", ""));
  }
  record.version = string_or(object, "version", "");
  record.source_file = string_or(object, "source_file", "");
  return record;
}

CatalogEntry entry_from(const json& element) {
  CatalogEntry entry;
  if (!element.is_object()) return entry;
  entry.id = string_or(element, "id", "");
  entry.name = string_or(element, "name", "");
  entry.ecosystem = util::to_lower(string_or(element, "ecosystem", ""));
  entry.package = util::to_lower(string_or(element, "package", ""));
  entry.severity = string_or(element, "severity", "medium");
  if (const auto versions = element.find("versions");
      versions != element.end() && versions->is_array()) {
    for (const auto& version : *versions) {
      if (version.is_string()) entry.versions.push_back(version.get<std::string>());
    }
  }
  return entry;
}

}  // namespace

std::vector<PackageRecord> read_packages(std::string_view scanner_output) {
  std::vector<PackageRecord> packages;
  for (std::string_view line : util::split_lines(scanner_output)) {
    line = util::trim(line);
    if (line.empty()) continue;
    const json value = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) continue;
    const auto type = value.find("record_type");
    if (type == value.end() || !type->is_string() || *type != "package") continue;
    packages.push_back(package_from(value));
  }
  return packages;
}

Result<std::vector<CatalogEntry>> read_catalog(std::string_view catalog_json) {
  // The shared reader also turns a number too large for a double into an error instead
  // of an exception, and keeps the body's bytes out of the message.
  auto parsed = analyze::parse_json(catalog_json);
  if (!parsed) return fail("catalog json: " + parsed.error());
  const json& catalog = *parsed;
  if (!catalog.is_object()) return fail("catalog must be a JSON object, not a bare array");
  const std::string version = string_or(catalog, "schema_version", "");
  if (version != kSchemaVersion) return fail("unsupported catalog schema_version: " + version);
  const auto entries = catalog.find("entries");
  if (entries == catalog.end() || !entries->is_array()) return fail("catalog missing entries[]");

  std::vector<CatalogEntry> out;
  out.reserve(entries->size());
  for (const auto& element : *entries) out.push_back(entry_from(element));
  return out;
}

std::uint32_t penalty_for(std::string_view severity) {
  if (severity == "critical") return 40;
  if (severity == "high") return 25;
  if (severity == "medium") return 12;
  return 5;
}

Grade grade_for(const std::vector<store::SupplyChainFinding>& findings) {
  std::uint64_t penalty = 0;
  for (const auto& finding : findings) {
    penalty += penalty_for(finding.severity);
    if (penalty > 100) break;  // the score bottoms out at 0; no need to keep adding
  }
  const auto score = static_cast<std::uint32_t>(penalty >= 100 ? 0 : 100 - penalty);
  const char* letter = score >= 90   ? "A"
                       : score >= 75 ? "B"
                       : score >= 60 ? "C"
                       : score >= 40 ? "D"
                                     : "F";
  return {letter, score};
}

Result<store::SupplyChainResult> build_result(std::string_view scanner_output,
                                              std::string_view catalog_json) {
  const std::vector<PackageRecord> packages = read_packages(scanner_output);
  auto entries = read_catalog(catalog_json);
  if (!entries) return fail(entries.error());

  std::unordered_map<std::string, std::vector<const CatalogEntry*>> index;
  for (const auto& entry : *entries) {
    index[joined_key({entry.ecosystem, entry.package})].push_back(&entry);
  }

  store::SupplyChainResult result;
  std::unordered_set<std::string> reported;
  for (const auto& package : packages) {
    const auto hit = index.find(joined_key({package.ecosystem, package.name}));
    if (hit == index.end()) continue;
    for (const CatalogEntry* entry : hit->second) {
      bool listed = false;
      for (const auto& version : entry->versions) {
        if (version == package.version) {
          listed = true;
          break;
        }
      }
      if (!listed) continue;
      if (!reported.insert(joined_key({package.ecosystem, package.name, package.version})).second) {
        continue;
      }
      result.findings.push_back({package.ecosystem, package.name, package.version,
                                 package.source_file, entry->severity,
                                 entry->name.empty() ? entry->id : entry->name});
    }
  }
  Grade grade = grade_for(result.findings);
  result.grade = std::move(grade.grade);
  result.score = grade.score;
  return result;
}

}  // namespace sentrel::supplychain
