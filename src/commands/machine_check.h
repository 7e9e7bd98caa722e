#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/process_runner.h"

namespace sentrel::commands {

// What a finished tool run left for the machine check.
struct CommandOutput {
  bool success = false;  // the tool exited with status 0
  std::string text;      // trimmed output, plus a line feed and the trimmed error output if any
};

// Runs a program (a bare name is found through PATH) with no input and waits for it.
// A program that cannot be started gives success false and "command error: <cause>".
[[nodiscard]] CommandOutput run_command(platform::ProcessRunner& runner, const std::string& program,
                                        const std::vector<std::string>& args);

// Milliseconds since the Unix epoch from the application's clock; 0 before the epoch.
[[nodiscard]] std::uint64_t unix_ms(platform::Clock& clock);

// One graded machine-security check.
struct SecurityCheck {
  std::string id;
  std::string name;
  std::string description;
  std::string status;  // "pass", "warn" or "fail"
  std::string value;
  std::string recommendation;
  std::uint8_t weight = 0;
};

// The scored set of the six checks.
struct MachineCheckResult {
  std::uint8_t score = 0;
  std::vector<SecurityCheck> checks;
  std::string summary;
  std::uint64_t checked_at = 0;  // whole seconds since the Unix epoch
};

// Runs the six tools one after another and grades their answers. Never fails: a tool
// that cannot run grades its own error text.
[[nodiscard]] MachineCheckResult machine_check(platform::ProcessRunner& runner,
                                               platform::Clock& clock);

// The firewall's globalstate as an unsigned 8-bit decimal number ("+" allowed, digits
// only, at most 255); 0 for anything else.
[[nodiscard]] std::uint8_t read_globalstate(std::string_view text);

// The summary sentence for a score.
[[nodiscard]] std::string_view summary_for(std::uint8_t score);

std::string to_json(const SecurityCheck& check);
std::string to_json(const MachineCheckResult& result);

}  // namespace sentrel::commands
