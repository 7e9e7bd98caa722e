#pragma once

#include <string_view>

namespace sentrel::lib {

// The compiled-in tray icon: a 32 x 32 RGBA PNG of the product mark (a near-white rounded
// tile with a faint outline bearing a small blue check mark). Drawn by
// scripts/make_fallback_icon.py.
std::string_view fallback_icon_png();

}  // namespace sentrel::lib
