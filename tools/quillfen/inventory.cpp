#include "inventory.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>

#include "metadata_parsers.h"

namespace sentrel::quillfen {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDpkgStatus = "/var/lib/dpkg/status";
// npm keeps dependencies of dependencies in nested node_modules folders; real trees are
// far shallower than this, which only stops a pathological one.
constexpr int kMaxNodeModulesDepth = 32;

void add_record(Inventory& inventory, std::string ecosystem, NameVersion package,
                std::string normalized_name, const fs::path& source) {
  inventory.records.push_back({std::move(ecosystem), std::move(package.name),
                               std::move(normalized_name), std::move(package.version),
                               source.string()});
}

// The parsed metadata file; none when it is missing or unusable. A file that is there
// but cannot be read or parsed is listed as skipped.
template <class Parse>
auto read_metadata(const ScanRoot& root, const fs::path& path, Inventory& inventory, Parse parse)
    -> std::invoke_result_t<Parse, std::string_view> {
  if (!root.is_file(path)) return std::nullopt;
  const auto text = root.read_file(path);
  auto parsed = text ? parse(*text) : std::nullopt;
  if (!parsed) inventory.skipped_files.push_back(path.string());
  return parsed;
}

// Folders already read: a folder reached again, by any link, is not read twice. Links
// that lead back up the tree (node_modules -> ..) would otherwise make a walk endless.
class VisitedFolders {
 public:
  explicit VisitedFolders(const ScanRoot& root) : root_(root) {}

  // True the first time a path reaches its folder.
  bool first_visit(const fs::path& path) {
    const auto key = root_.folder_key(path);
    return !key || seen_.insert(*key).second;
  }

 private:
  const ScanRoot& root_;
  std::set<FolderKey> seen_;
};

// Existing directories among `candidates`, each directory once however it is reached.
std::vector<fs::path> distinct_directories(const ScanRoot& root,
                                           const std::vector<fs::path>& candidates) {
  std::vector<fs::path> out;
  VisitedFolders visited(root);
  for (const auto& candidate : candidates) {
    if (root.is_directory(candidate) && visited.first_visit(candidate)) out.push_back(candidate);
  }
  return out;
}

// One walk through npm's folders.
struct NpmWalk {
  const ScanRoot& root;
  Inventory& inventory;
  VisitedFolders visited;
};

void collect_npm_package(NpmWalk& walk, const fs::path& dir, int depth);

// Every package of a node_modules folder, "@scope/name" folders included.
void collect_node_modules(NpmWalk& walk, const fs::path& node_modules, int depth) {
  if (!walk.visited.first_visit(node_modules)) return;
  for (const auto& name : walk.root.list(node_modules)) {
    if (name.starts_with(".")) continue;  // .bin, .package-lock.json, .cache
    if (!name.starts_with("@")) {
      collect_npm_package(walk, node_modules / name, depth);
      continue;
    }
    for (const auto& scoped : walk.root.list(node_modules / name)) {
      if (!scoped.starts_with(".")) collect_npm_package(walk, node_modules / name / scoped, depth);
    }
  }
}

// One package folder, then the dependencies installed inside it.
void collect_npm_package(NpmWalk& walk, const fs::path& dir, int depth) {
  const ScanRoot& root = walk.root;
  if (!walk.visited.first_visit(dir)) return;
  const auto manifest_path = dir / "package.json";
  if (auto manifest = read_metadata(root, manifest_path, walk.inventory, parse_npm_manifest)) {
    auto normalized = ascii_lower(manifest->name);
    add_record(walk.inventory, "npm", std::move(*manifest), std::move(normalized), manifest_path);
  }
  // A linked package (npm link) points at a working copy whose own dependencies are not
  // part of what is installed here.
  if (root.is_symlink(dir) || depth >= kMaxNodeModulesDepth) return;
  const auto nested = dir / "node_modules";
  if (root.is_directory(nested)) collect_node_modules(walk, nested, depth + 1);
}

void collect_python_distribution(const ScanRoot& root, const fs::path& entry,
                                 Inventory& inventory) {
  const auto name = entry.filename().string();
  fs::path metadata;
  if (name.ends_with(".dist-info")) {
    metadata = entry / "METADATA";
  } else if (name.ends_with(".egg-info")) {
    // An egg-info is either a folder holding PKG-INFO or the metadata file itself.
    metadata = root.is_directory(entry) ? entry / "PKG-INFO" : entry;
  } else {
    return;
  }
  auto distribution = read_metadata(root, metadata, inventory, parse_core_metadata);
  if (!distribution) return;
  auto normalized = normalize_pep503(distribution->name);
  add_record(inventory, "pypi", std::move(*distribution), std::move(normalized), metadata);
}

// Names of extension folders that VS Code has uninstalled but not yet deleted.
std::set<std::string> obsolete_extensions(const ScanRoot& root, const fs::path& extensions) {
  std::set<std::string> out;
  const auto text = root.read_file(extensions / ".obsolete");
  if (!text) return out;
  const auto marks = nlohmann::json::parse(*text, nullptr, false);
  if (marks.is_discarded() || !marks.is_object()) return out;
  for (const auto& [folder, flag] : marks.items()) {
    if (flag == true) out.insert(folder);
  }
  return out;
}

}  // namespace

void collect_deb(const ScanRoot& root, Inventory& inventory) {
  const fs::path status(kDpkgStatus);
  // The status file lists whatever it can; only an unreadable one counts as skipped.
  auto packages = read_metadata(root, status, inventory, [](std::string_view text) {
    return std::optional(parse_dpkg_status(text));
  });
  if (!packages) return;
  for (auto& package : *packages) {
    auto normalized = ascii_lower(package.name);
    add_record(inventory, "deb", std::move(package), std::move(normalized), status);
  }
}

void collect_npm(const ScanRoot& root, Inventory& inventory) {
  std::vector<fs::path> candidates = {"/usr/local/lib/node_modules", "/usr/lib/node_modules"};
  if (!root.home().empty()) {
    const fs::path home(root.home());
    candidates.push_back(home / "node_modules");
    candidates.push_back(home / ".npm-global/lib/node_modules");
    candidates.push_back(home / ".local/lib/node_modules");
    const auto nvm = home / ".nvm/versions/node";
    for (const auto& version : root.list(nvm)) {
      candidates.push_back(nvm / version / "lib/node_modules");
    }
  }
  NpmWalk walk{root, inventory, VisitedFolders(root)};
  for (const auto& node_modules : candidates) {
    if (root.is_directory(node_modules)) collect_node_modules(walk, node_modules, 0);
  }
}

void collect_pypi(const ScanRoot& root, Inventory& inventory) {
  std::vector<fs::path> prefixes = {"/usr/lib", "/usr/local/lib"};
  if (!root.home().empty()) prefixes.push_back(fs::path(root.home()) / ".local/lib");
  std::vector<fs::path> candidates;
  for (const auto& prefix : prefixes) {
    for (const auto& name : root.list(prefix)) {
      if (!name.starts_with("python3")) continue;
      candidates.push_back(prefix / name / "site-packages");
      candidates.push_back(prefix / name / "dist-packages");
    }
  }
  for (const auto& site : distinct_directories(root, candidates)) {
    for (const auto& name : root.list(site)) {
      collect_python_distribution(root, site / name, inventory);
    }
  }
}

void collect_vscode(const ScanRoot& root, Inventory& inventory) {
  if (root.home().empty()) return;
  const auto extensions = fs::path(root.home()) / ".vscode/extensions";
  const auto obsolete = obsolete_extensions(root, extensions);
  for (const auto& name : root.list(extensions)) {
    if (name.starts_with(".") || obsolete.count(name) != 0) continue;
    const auto manifest_path = extensions / name / "package.json";
    auto extension = read_metadata(root, manifest_path, inventory, parse_vscode_manifest);
    if (!extension) continue;
    auto normalized = ascii_lower(extension->name);
    add_record(inventory, "vscode", std::move(*extension), std::move(normalized), manifest_path);
  }
}

Inventory collect_all(const ScanRoot& root) {
  Inventory inventory;
  collect_deb(root, inventory);
  collect_npm(root, inventory);
  collect_pypi(root, inventory);
  collect_vscode(root, inventory);
  return inventory;
}

}  // namespace sentrel::quillfen
