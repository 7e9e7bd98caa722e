#pragma once

#include <string>

namespace sentrel::quillfen {

// One installed package or extension as the scanner reports it.
struct PackageRecord {
  std::string ecosystem;        // "deb", "npm", "pypi" or "vscode"
  std::string package_name;     // the name as the package declares it
  std::string normalized_name;  // the name the ecosystem compares by
  std::string version;          // unchanged from the package's own metadata
  std::string source_file;      // the metadata file, as a path of the scanned system
};

// The record's compact JSON line (without the line feed). Text that is not valid UTF-8
// is written with U+FFFD in place of the invalid bytes, so every line is valid JSON text.
std::string to_json_line(const PackageRecord& record);

}  // namespace sentrel::quillfen
