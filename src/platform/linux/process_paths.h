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

// Where side programs are kept, in order: the executable's own folder (the build tree)
// and the installed layout's folder for them (bin/../libexec/norva-sentrel).
std::vector<std::filesystem::path> side_program_dirs();

// `<side program dir>/<name>` for the first of side_program_dirs() where that is an
// executable regular file; names with a "/" are refused, so a side program is always one
// kept with the executable.
std::optional<std::string> side_program_path(std::string_view name);

// Puts the first `<side program dir>/macos-tools` folder that exists first on this
// process's PATH. Call before any other thread starts: it changes the environment.
void put_stand_in_tools_on_path();

// Replaces the process image with a fresh start of the same executable and arguments,
// less the links of `link_scheme` ("norva-sentrel"): a sign-in link that started the
// process was handled once and must not sign in again. Every descriptor above standard
// error is closed on the way, so the new image owns no bus connection, pipe or socket of
// the old one. Returns only when the exec failed, with the reason.
std::string exec_self(std::string_view link_scheme);

}  // namespace sentrel::desktop
