#include "fakes/fake_tools.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sentrel::testing {

FakeTools::FakeTools() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sentrel-tools-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  const char* old_path = std::getenv("PATH");
  std::string path = dir_.string();
  if (old_path != nullptr && *old_path != '\0') path += ":" + std::string(old_path);
  path_env_ = std::make_unique<ScopedEnv>("PATH", path);
}

FakeTools::~FakeTools() {
  path_env_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void FakeTools::add(const std::string& name, const std::string& body) {
  const auto script = dir_ / name;
  const auto log = dir_ / (name + ".calls");
  std::ofstream out(script, std::ios::trunc);
  // One line per call: the arguments separated by the unit separator (0x1f).
  out << "#!/bin/sh\n"
      << "{ first=1; for a in \"$@\"; do if [ $first = 1 ]; then first=0; else printf '\\037'; fi; "
      << "printf '%s' \"$a\"; done; printf '\\n'; } >> '" << log.string() << "'\n"
      << body << "\n";
  out.close();
  chmod(script.c_str(), 0755);
}

void FakeTools::add_printing(const std::string& name, const std::filesystem::path& fixture) {
  add(name, "cat '" + fixture.string() + "'");
}

void FakeTools::remove(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(dir_ / name, ignored);
}

std::vector<std::vector<std::string>> FakeTools::calls(const std::string& name) const {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(dir_ / (name + ".calls"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> args;
    if (!line.empty()) {
      std::stringstream fields(line);
      std::string arg;
      while (std::getline(fields, arg, '\x1f')) args.push_back(arg);
    }
    out.push_back(args);
  }
  return out;
}

}  // namespace sentrel::testing
