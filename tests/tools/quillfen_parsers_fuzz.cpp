// Feeds arbitrary bytes to every metadata parser of quillfen and renders what they
// accept, so crashes, hangs and invalid JSON lines surface.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "metadata_parsers.h"
#include "package_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sentrel::quillfen;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& package : parse_dpkg_status(text)) {
    (void)to_json_line({"deb", package.name, ascii_lower(package.name), package.version, "/s"});
  }
  if (const auto distribution = parse_core_metadata(text)) {
    (void)to_json_line({"pypi", distribution->name, normalize_pep503(distribution->name),
                        distribution->version, "/m"});
  }
  (void)parse_npm_manifest(text);
  (void)parse_vscode_manifest(text);
  return 0;
}
