#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"

namespace sentrel::testing {

// What one run of a program left behind.
struct ToolRun {
  int exit_code = -1;  // -1 when it was ended by a signal or could not start
  std::string out;
  std::string err;
};

// Runs a program with arguments (no shell) and collects its output.
ToolRun run_program(const std::string& program, const std::vector<std::string>& args);

// Runs the built stand-in `name` from the folder the application puts on its PATH.
ToolRun run_stand_in(const std::string& name, const std::vector<std::string>& args);

// A temporary system tree for the stand-ins to read instead of the machine's own files
// (SENTREL_STANDIN_ROOT points at it while the object lives), under a temporary HOME,
// with fake tools first on PATH. systemctl is always faked: no unit is active unless
// `activate` says so.
class StandInSystem {
 public:
  StandInSystem();

  // Writes a file of the fake system, e.g. write("/etc/resolv.conf", "nameserver 1.1.1.1\n").
  void write(const std::string& system_path, const std::string& bytes);
  // Makes `systemctl is-active UNIT` succeed for these units.
  void activate(const std::vector<std::string>& units);

  [[nodiscard]] std::filesystem::path host(const std::string& system_path) const;
  [[nodiscard]] FakeTools& tools() { return tools_; }

 private:
  TempHome home_;
  FakeTools tools_;
  std::filesystem::path root_;
  std::optional<ScopedEnv> root_env_;
};

}  // namespace sentrel::testing
