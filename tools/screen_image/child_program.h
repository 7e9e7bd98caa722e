#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sentrel::screen_image {

// What a finished child program printed and how it ended.
struct ChildOutcome {
  int exit_code = -1;  // -1 when a signal ended it
  std::string out;
  std::string err;
};

// The path of `name` in a folder of PATH that holds it as an executable file, as the
// shell's `command -v` finds it; nullopt when no folder does.
std::optional<std::string> find_program(std::string_view name);

// Runs `program` (a path) with `args`, no shell, and collects its standard output and
// error; nullopt when it could not be started.
std::optional<ChildOutcome> run_child(const std::string& program,
                                      const std::vector<std::string>& args);

}  // namespace sentrel::screen_image
