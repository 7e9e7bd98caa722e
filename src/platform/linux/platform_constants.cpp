// Linux values of the per-platform constants: XDG folders instead of macOS's
// Application Support and Downloads, and the clipboard stand-in found on PATH (the
// application puts its folder of stand-in tools first on its own PATH).
#include "platform/platform_constants.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace sentrel::platform {

namespace {

std::optional<std::string> non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// A folder named by an environment variable. The XDG rules make a relative value invalid,
// to be ignored: taken as it is, it would follow the working folder the program started in.
std::optional<std::filesystem::path> absolute_folder_env(const char* name) {
  auto value = non_empty_env(name);
  if (!value || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

// XDG_DOWNLOAD_DIR from user-dirs.dirs: a line XDG_DOWNLOAD_DIR="$HOME/Downloads"
// or an absolute path in quotes.
std::optional<std::filesystem::path> xdg_download_dir(const std::filesystem::path& home) {
  const std::filesystem::path file =
      absolute_folder_env("XDG_CONFIG_HOME").value_or(home / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_DOWNLOAD_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0)
      return home / std::filesystem::path(value.substr(5)).relative_path();
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> home_dir() {
  if (auto home = non_empty_env("HOME")) return std::filesystem::path(*home);
  if (const passwd* entry = getpwuid(getuid());
      entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0') {
    return std::filesystem::path(entry->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> data_dir_base() {
  if (auto xdg = absolute_folder_env("XDG_DATA_HOME")) return xdg;
  if (auto home = home_dir()) return *home / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_runtime_dir() {
  return absolute_folder_env("XDG_RUNTIME_DIR");
}

std::filesystem::path private_runtime_dir() {
  if (auto runtime = user_runtime_dir()) return *runtime / kAppIdentifier;
  const std::filesystem::path temp = absolute_folder_env("TMPDIR").value_or("/tmp");
  return temp / (std::string(kAppIdentifier) + "-" + std::to_string(::geteuid()));
}

std::optional<std::filesystem::path> download_dir() {
  const auto home = home_dir();
  if (!home) return std::nullopt;
  if (auto xdg = xdg_download_dir(*home)) return xdg;
  return *home / "Downloads";
}

std::string clipboard_tool() {
  return "pbpaste";
}

}  // namespace sentrel::platform

#include "platform/desktop_shell.h"

namespace sentrel::platform {

// "CmdOrCtrl" in an accelerator is the Control key on Linux.
ModifierKey cmd_or_ctrl_modifier() {
  return kModControl;
}

}  // namespace sentrel::platform
