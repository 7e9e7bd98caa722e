#pragma once

#include "platform/process_runner.h"

namespace sentrel::platform {

// Runs child processes with posix_spawnp: no shell, PATH lookup for bare names, both
// output streams captured through pipes read concurrently (so a chatty tool cannot
// block on a full pipe), no time limit.
class PosixProcessRunner final : public ProcessRunner {
 public:
  [[nodiscard]] Result<ProcessOutput> run(const std::string& program,
                                          const std::vector<std::string>& args) override;
  [[nodiscard]] Status spawn_detached(const std::string& program,
                                      const std::vector<std::string>& args) override;
};

}  // namespace sentrel::platform
