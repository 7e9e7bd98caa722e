#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sentrel::screen_image {

// The path of `name` in a folder of PATH that holds it as an executable file, as the
// shell's `command -v` finds it; nullopt when no folder does (ImageMagick is missing).
std::optional<std::string> find_program(std::string_view name);

}  // namespace sentrel::screen_image
