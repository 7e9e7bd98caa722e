#pragma once

#include <string>
#include <vector>

#include "package_record.h"
#include "scan_root.h"

namespace sentrel::quillfen {

// What a scan found: the package records in the order found, and the metadata files
// that exist but could not be read or understood.
struct Inventory {
  std::vector<PackageRecord> records;
  std::vector<std::string> skipped_files;
};

// Each collector adds the packages of one ecosystem found under the scan root. They
// never fail: a location that is missing or cannot be listed adds nothing, and a bad
// metadata file is counted in `skipped_files` and passed over.

// Debian packages from /var/lib/dpkg/status (ecosystem "deb").
void collect_deb(const ScanRoot& root, Inventory& inventory);
// npm packages, scoped ones and nested dependencies included, from the global prefixes
// and the home folder's usual npm locations (ecosystem "npm").
void collect_npm(const ScanRoot& root, Inventory& inventory);
// Python distributions (dist-info and egg-info) from the site-packages and dist-packages
// folders of the system prefixes and ~/.local (ecosystem "pypi").
void collect_pypi(const ScanRoot& root, Inventory& inventory);
// VS Code extensions from ~/.vscode/extensions (ecosystem "vscode").
void collect_vscode(const ScanRoot& root, Inventory& inventory);

// All four, in the order deb, npm, pypi, vscode.
Inventory collect_all(const ScanRoot& root);

}  // namespace sentrel::quillfen
