#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::desktop {

// The folder of the running executable (/proc/self/exe resolved).
std::optional<std::filesystem::path> executable_dir();

// The process's command line as it was started (argv, from /proc/self/cmdline).
std::vector<std::string> launch_arguments();

// `<executable dir>/<name>` when that is an executable regular file; names with a "/"
// are refused, so a side program is always one kept next to the executable.
std::optional<std::string> side_program_path(std::string_view name);

// Puts `<executable dir>/macos-tools` first on this process's PATH, when that folder
// exists. Call before any other thread starts: it changes the environment.
void put_stand_in_tools_on_path();

// Replaces the process image with a fresh start of the same executable and arguments,
// less the links of `link_scheme` ("norva-sentrel"): a sign-in link that started the
// process was handled once and must not sign in again. Every descriptor above standard
// error is closed on the way, so the new image owns no bus connection, pipe or socket of
// the old one. Returns only when the exec failed, with the reason.
std::string exec_self(std::string_view link_scheme);

}  // namespace sentrel::desktop
