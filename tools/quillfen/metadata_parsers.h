#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::quillfen {

// A package's declared name and version, both non-empty.
struct NameVersion {
  std::string name;
  std::string version;
};

// The packages of a dpkg status file whose files are on disk: every paragraph with a
// Package, a Version and a Status whose state is neither "not-installed" nor
// "config-files", in file order. Paragraphs lacking one of those are left out.
std::vector<NameVersion> parse_dpkg_status(std::string_view text);

// Name and Version of a Python core-metadata file (a dist-info METADATA or an egg-info
// PKG-INFO): the first of each header before the body. None when either is missing.
std::optional<NameVersion> parse_core_metadata(std::string_view text);

// The PEP 503 form of a Python project name: lower case, each run of "-", "_" and "."
// replaced by a single "-".
std::string normalize_pep503(std::string_view name);

// "name" and "version" of an npm package.json. None when the text is not a JSON object
// or either value is not a non-empty string.
std::optional<NameVersion> parse_npm_manifest(std::string_view text);

// The identifier "publisher.name" and the "version" of a VS Code extension's
// package.json. None when the text is not a JSON object or one of the three values is
// not a non-empty string.
std::optional<NameVersion> parse_vscode_manifest(std::string_view text);

// ASCII letters lowered, every other byte unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace sentrel::quillfen
