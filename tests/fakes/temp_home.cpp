#include "fakes/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sentrel::testing {

namespace {
std::optional<std::string> current(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void set_or_unset(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}
}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(current(name_)) {
  set_or_unset(name_, value);
}

ScopedEnv::~ScopedEnv() {
  set_or_unset(name_, previous_);
}

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sentrel-home-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  const std::map<std::string, std::filesystem::path> vars = {
      {"HOME", root_},
      {"XDG_DATA_HOME", root_ / ".local" / "share"},
      {"XDG_CONFIG_HOME", root_ / ".config"},
      {"XDG_CACHE_HOME", root_ / ".cache"},
      {"XDG_RUNTIME_DIR", root_ / "runtime"},
  };
  for (const auto& [name, value] : vars) {
    saved_[name] = current(name);
    if (name != "HOME") std::filesystem::create_directories(value);
    set_or_unset(name, value.string());
  }
  // Private to the user, as a session's runtime folder is: each test process keeps its
  // screen captures to itself.
  std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) set_or_unset(name, value);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempHome::data_dir() const {
  return root_ / ".local" / "share" / "io.norva.sentrel";
}

std::filesystem::path TempHome::capture_dir() const {
  return root_ / "runtime" / "io.norva.sentrel";
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::filesystem::path fixture_path(const std::string& relative) {
  return std::filesystem::path(SENTREL_FIXTURES_DIR) / relative;
}

}  // namespace sentrel::testing
