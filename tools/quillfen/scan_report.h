#pragma once

#include <string>
#include <vector>

#include "inventory.h"

namespace sentrel::quillfen {

inline constexpr const char* kScannerVersion = "0.1.0";

// The scan's output: a "scan_started" line, one "package" line per record in inventory
// order and a closing "summary" line with the counts; each line compact JSON ending in a
// line feed.
std::string render_report(const std::string& profile, const std::string& root,
                          const Inventory& inventory);

}  // namespace sentrel::quillfen
