#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace sentrel::util {

// The whole file's bytes. Error: the system's text for the failed open or read (a
// directory in the file's place fails the read).
[[nodiscard]] Result<std::string> read_whole_file(const std::filesystem::path& path);

// How write_whole_file creates the file and whether it waits for the disk.
struct FileWrite {
  mode_t mode = 0666;  // permission bits of a new file, before the umask
  bool sync = false;   // flush the bytes to the disk before closing
};

// Creates or truncates the file and writes every byte. Error: the system's text for
// the failed open, write, flush or close.
[[nodiscard]] Status write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                                      FileWrite how = {});

}  // namespace sentrel::util
