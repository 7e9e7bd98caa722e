#pragma once

#include <string_view>

namespace sentrel::desktop {

// Makes the application's icon, `name` in the freedesktop icon theme, the default icon of
// every window, at each size up to 128 px that the theme has. Besides the theme's own
// folders it looks in ../share/icons beside the executable, which holds the icons in the
// build tree and in an installed layout alike. Without such an icon the windows keep
// none. Needs GTK.
void use_application_icon(std::string_view name);

// The size the tray draws its icon at; the default window icon nearest to it serves there.
inline constexpr int kTrayIconSize = 32;

}  // namespace sentrel::desktop
