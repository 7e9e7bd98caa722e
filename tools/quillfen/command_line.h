#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "util/result.h"

namespace sentrel::quillfen {

inline constexpr const char* kUsage = "usage: quillfen scan --profile baseline [--root DIR]";

struct Options {
  std::string profile;         // always "baseline", the one profile
  std::filesystem::path root;  // "/" unless --root was given
};

// Reads the arguments after the program name. Error: what is wrong with them (the caller
// prints it with the usage line and exits with status 2).
[[nodiscard]] Result<Options> parse_command_line(const std::vector<std::string>& args);

}  // namespace sentrel::quillfen
