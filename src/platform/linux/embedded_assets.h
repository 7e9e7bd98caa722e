#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace sentrel::desktop {

// One built page file stored in the program, Brotli-compressed.
struct EmbeddedAsset {
  std::string_view path;       // request path, "/index.html"
  std::string_view mime_type;  // Content-Type of the response
  const unsigned char* data;   // Brotli stream
  std::size_t size;            // bytes of the Brotli stream
  std::size_t original_size;   // bytes once decompressed
};

// The table generated at build time from the pages' build folder (empty when the
// folder was absent or empty). Defined by the generated asset source that the
// executable links.
std::span<const EmbeddedAsset> embedded_assets();

// Content-security-policy sources ("'sha256-<base64>'") of the inline scripts that the
// stop overlay page may run, computed at build time.
std::span<const std::string_view> inline_script_hashes();

}  // namespace sentrel::desktop
