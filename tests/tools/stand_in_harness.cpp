#include "stand_in_harness.h"

#include "platform/posix/posix_process_runner.h"

namespace sentrel::testing {

ToolRun run_program(const std::string& program, const std::vector<std::string>& args) {
  platform::PosixProcessRunner runner;
  const auto result = runner.run(program, args);
  if (!result) return {-1, "", result.error()};
  return {result->exit_code.value_or(-1), result->out, result->err};
}

ToolRun run_stand_in(const std::string& name, const std::vector<std::string>& args) {
  return run_program((std::filesystem::path(STAND_IN_DIR) / name).string(), args);
}

StandInSystem::StandInSystem() : root_(home_.path() / "system") {
  std::filesystem::create_directories(root_);
  root_env_.emplace("SENTREL_STANDIN_ROOT", root_.string());
  activate({});
}

void StandInSystem::write(const std::string& system_path, const std::string& bytes) {
  write_file(host(system_path), bytes);
}

void StandInSystem::activate(const std::vector<std::string>& units) {
  // Called as "systemctl is-active --quiet UNIT".
  std::string body;
  for (const auto& unit : units) body += "[ \"$3\" = '" + unit + "' ] && exit 0\n";
  tools_.add("systemctl", body + "exit 3");
}

std::filesystem::path StandInSystem::host(const std::string& system_path) const {
  return root_ / std::filesystem::path(system_path).relative_path();
}

}  // namespace sentrel::testing
