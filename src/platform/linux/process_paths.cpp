#include "platform/linux/process_paths.h"

#include <linux/close_range.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sentrel::desktop {

std::optional<std::filesystem::path> executable_dir() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

std::vector<std::string> launch_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\0', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    arguments.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return arguments;
}

std::vector<std::filesystem::path> side_program_dirs() {
  const auto dir = executable_dir();
  if (!dir) return {};
  return {*dir, (*dir / SENTREL_INSTALLED_SIDE_DIR).lexically_normal()};
}

std::optional<std::string> side_program_path(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return std::nullopt;
  }
  for (const auto& dir : side_program_dirs()) {
    const auto candidate = dir / std::string(name);
    struct stat info {};
    if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (access(candidate.c_str(), X_OK) != 0) continue;
    return candidate.string();
  }
  return std::nullopt;
}

void put_stand_in_tools_on_path() {
  std::optional<std::filesystem::path> found;
  for (const auto& dir : side_program_dirs()) {
    std::error_code error;
    if (std::filesystem::is_directory(dir / "macos-tools", error)) {
      found = dir / "macos-tools";
      break;
    }
  }
  if (!found) return;
  const auto& tools = *found;
  const char* current = std::getenv("PATH");
  std::string path = tools.string();
  if (current != nullptr && *current != '\0') {
    path += ':';
    path += current;
  }
  setenv("PATH", path.c_str(), 1);
}

std::string exec_self(std::string_view link_scheme) {
  const auto arguments = launch_arguments();
  if (arguments.empty()) return "no command line";
  const std::string prefix = std::string(link_scheme) + ":";
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& argument = arguments[i];
    if (i > 0 && argument.size() >= prefix.size() &&
        strncasecmp(argument.c_str(), prefix.c_str(), prefix.size()) == 0) {
      continue;
    }
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  // Close-on-exec for everything inherited from this image (close_range, Linux 5.11).
  syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  execv("/proc/self/exe", argv.data());
  return std::strerror(errno);
}

}  // namespace sentrel::desktop
