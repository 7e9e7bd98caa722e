#pragma once

#include <string_view>

#include "platform/desktop_shell.h"

namespace sentrel::lib {

inline constexpr std::string_view kProductName = "NORVA Cybersecurity Agent";
inline constexpr std::string_view kAppVersion = "0.1.0";
inline constexpr std::string_view kAppIdentifier = "io.norva.sentrel";
// The URL scheme of sign-in links, also the package name.
inline constexpr std::string_view kUrlScheme = "norva-sentrel";

// The application's compiled configuration: identity, the three windows in creation
// order, the pages' content security policy, what each window's page may ask of the
// shell, and the side program kept with the application.
platform::AppConfig app_config();

}  // namespace sentrel::lib
