#pragma once

#include <string_view>

#include "platform/desktop_shell.h"
#include "util/result.h"

namespace sentrel::lib {

// The two global shortcuts, registered at start-up in this order.
inline constexpr std::string_view kCheckShortcut = "CmdOrCtrl+Shift+G";
inline constexpr std::string_view kQuickAskShortcut = "CmdOrCtrl+Shift+Space";

// Reads an accelerator such as "CmdOrCtrl+Shift+G": modifiers (CmdOrCtrl, Ctrl/Control,
// Shift, Alt/Option, Super/Cmd/Command/Meta, any case) joined by "+" and one key last
// (a letter or digit, kept upper-case, or a named key such as "Space"). "CmdOrCtrl" is
// this platform's modifier. Error: "invalid shortcut '<text>'".
[[nodiscard]] Result<platform::Shortcut> parse_shortcut(std::string_view accelerator);

}  // namespace sentrel::lib
