#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sentrel::platform {

// The application identifier: the data directory's name and the keychain service.
inline constexpr std::string_view kAppIdentifier = "io.norva.sentrel";

// The folder under which the application's data directory (io.norva.sentrel) lives,
// or none when no home folder can be found.
std::optional<std::filesystem::path> data_dir_base();

// The user's runtime folder for sockets and short-lived files ($XDG_RUNTIME_DIR), or none
// when the session gives none.
std::optional<std::filesystem::path> user_runtime_dir();

// This application's folder for short-lived files of the user's (the screen captures):
// inside the user's runtime folder, else a folder named after the user in the system's
// temp folder. Not created here: it may be shared ground, so whoever uses it makes or
// checks it first (util::ensure_private_dir).
std::filesystem::path private_runtime_dir();

// The user's download folder, or none when neither it nor a home folder exists.
std::optional<std::filesystem::path> download_dir();

// The home folder: $HOME when set and not empty, else the account's home directory.
std::optional<std::filesystem::path> home_dir();

// The program that prints the clipboard's text.
std::string clipboard_tool();

}  // namespace sentrel::platform
