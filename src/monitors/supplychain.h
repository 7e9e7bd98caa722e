#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "util/result.h"

namespace sentrel::supplychain {

// One installed package read from the scanner's JSON-lines output.
struct PackageRecord {
  std::string ecosystem;  // lower-cased
  std::string name;       // lower-cased
  std::string version;
  std::string source_file;
};

// One entry of the exposure catalog: an advisory for some versions of one package.
struct CatalogEntry {
  std::string id;
  std::string name;       // the advisory's title
  std::string ecosystem;  // lower-cased
  std::string package;    // lower-cased
  std::vector<std::string> versions;
  std::string severity = "medium";
};

struct Grade {
  std::string grade;  // "A" to "F"
  std::uint32_t score = 100;
};

// The package records of the scanner output, in line order. Never fails: blank lines,
// lines that are not JSON and records of other types are skipped.
[[nodiscard]] std::vector<PackageRecord> read_packages(std::string_view scanner_output);

// The entries of the catalog text. Errors: "catalog json: " + the reader's message,
// "catalog must be a JSON object, not a bare array", "unsupported catalog
// schema_version: " + the given version, "catalog missing entries[]".
[[nodiscard]] Result<std::vector<CatalogEntry>> read_catalog(std::string_view catalog_json);

// Points taken off the score for one finding of this severity (compared exactly).
[[nodiscard]] std::uint32_t penalty_for(std::string_view severity);

// The grade letter and score (0..100) of a set of findings; no findings give ("A", 100).
[[nodiscard]] Grade grade_for(const std::vector<store::SupplyChainFinding>& findings);

// Every installed package version that the catalog lists, once per (ecosystem, name,
// version), graded. Errors: only the catalog's, as read_catalog.
[[nodiscard]] Result<store::SupplyChainResult> build_result(std::string_view scanner_output,
                                                            std::string_view catalog_json);

}  // namespace sentrel::supplychain
