#pragma once

#include <filesystem>

#include "util/result.h"

namespace sentrel::util {

// Creates the folder and every missing folder above it with mode 0700, as the XDG rules
// ask of folders an application makes; existing folders are left as they are.
// Error: the system's text for the failed creation.
[[nodiscard]] Status create_private_directories(const std::filesystem::path& dir);

// Makes the folder (its parent must exist) with mode 0700 unless it exists, then checks
// that it is a real folder, not a link, owned by this user and closed to everyone else.
// Error: the folder's path and what is wrong with it; nothing may then be written there.
[[nodiscard]] Status ensure_private_dir(const std::filesystem::path& dir);

// Takes the group's and others' permission bits off an existing file or folder; a
// missing one is no error. Error: the system's text.
[[nodiscard]] Status restrict_to_owner(const std::filesystem::path& path);

// Creates the file empty with mode 0600 when it is missing, else takes the group's and
// others' bits off it. Error: the system's text.
[[nodiscard]] Status create_private_file(const std::filesystem::path& path);

}  // namespace sentrel::util
