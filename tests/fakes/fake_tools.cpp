#include "fakes/fake_tools.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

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

bool wait_for_calls(const FakeTools& tools, const std::string& name, std::size_t count,
                    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto log = tools.dir() / (name + ".calls");
  // A call is complete once its log line has its line feed.
  const auto complete = [&] {
    const std::string text = read_file(log);
    return tools.calls(name).size() >= count && !text.empty() && text.back() == '\n';
  };
  while (!complete()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace sentrel::testing
