#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace sentrel::platform {

// What a finished child process left behind.
struct ProcessOutput {
  std::optional<int> exit_code;  // none when the process was ended by a signal
  std::string out;               // standard output, raw bytes
  std::string err;               // standard error, raw bytes
  [[nodiscard]] bool succeeded() const { return exit_code == 0; }
};

// Starts child processes. The program is a name looked up on PATH or a path; arguments
// are passed as they are, never through a shell.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Runs the program, waits for it and captures both output streams.
  // Error: the system's description of why it could not be started.
  [[nodiscard]] virtual Result<ProcessOutput> run(const std::string& program,
                                                  const std::vector<std::string>& args) = 0;

  // Starts the program with the parent's standard streams and does not wait for it.
  // Error: the system's description of why it could not be started.
  [[nodiscard]] virtual Status spawn_detached(const std::string& program,
                                              const std::vector<std::string>& args) = 0;
};

}  // namespace sentrel::platform
