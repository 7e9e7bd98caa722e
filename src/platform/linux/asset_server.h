#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/embedded_assets.h"
#include "util/result.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace sentrel::desktop {

// The entry serving a request path ("/" means "/index.html"), or null.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view path);

// The asset's original bytes. Error: the stored stream is not valid Brotli of the
// recorded size.
[[nodiscard]] Result<std::string> decompress(const EmbeddedAsset& asset);

// The policy text: the directives joined by "; ", with the inline-script hash sources
// appended to script-src.
std::string content_security_policy(const std::vector<std::string>& directives,
                                    std::span<const std::string_view> script_hashes);

// Serves the assets under `scheme` in the web context: each response carries its
// Content-Type and the policy as a Content-Security-Policy header; an unknown path fails
// with "not found". The scheme is registered as secure (so 'self' and secure-context
// features cover it) and CORS-enabled. The assets must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const std::string& scheme,
                           std::span<const EmbeddedAsset> assets, std::string policy);

}  // namespace sentrel::desktop
