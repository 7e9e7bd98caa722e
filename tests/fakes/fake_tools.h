#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakes/temp_home.h"

namespace sentrel::testing {

// Fake command-line tools: small shell scripts in a temporary folder put first on PATH
// for the life of the object. Every call logs its arguments, so tests can assert the
// exact command lines; the script body then prints recorded output or fails.
class FakeTools {
 public:
  FakeTools();
  ~FakeTools();
  FakeTools(const FakeTools&) = delete;
  FakeTools& operator=(const FakeTools&) = delete;

  // Installs `name` with a POSIX sh body run after the arguments are logged, e.g.
  // "cat \"$FIXTURE\"", "printf 'x' > \"$5\"", "exit 3".
  void add(const std::string& name, const std::string& body);
  // Installs `name` printing the fixture file's bytes and exiting 0.
  void add_printing(const std::string& name, const std::filesystem::path& fixture);
  // Removes a tool so that calling it fails to start.
  void remove(const std::string& name);

  // Every call of the tool so far, each the list of its arguments.
  [[nodiscard]] std::vector<std::vector<std::string>> calls(const std::string& name) const;
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
  [[nodiscard]] std::filesystem::path path_of(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<ScopedEnv> path_env_;
};

// Waits until the fake tool has been called `count` times (for tools started without
// waiting); false after the time-out.
bool wait_for_calls(const FakeTools& tools, const std::string& name, std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace sentrel::testing
