#pragma once

#include <string>
#include <vector>

#include "fakes/poisoned_lock.h"
#include "fakes/recording_app_handle.h"
#include "platform/posix/posix_process_runner.h"
#include "platform/process_runner.h"
#include "util/poisonable.h"

namespace sentrel::testing {

// One event in a short, exact form for sequence assertions:
//   state <mode>[ / <reason>]      thought <icon> <text>     verdict <verdict>
//   alert <verdict>                egress <endpoint>          breakglass <verdict>
//   status <badge> frames=<n> alerts=<n>                      auth-changed <signed_in>
inline std::string describe(const RecordedEvent& event) {
  const nlohmann::json payload = event.json();
  const std::string kind = event.name.substr(event.name.find(':') + 1);
  if (kind == "state") {
    std::string out = "state " + payload.at("mode").get<std::string>();
    if (!payload.at("reason").is_null()) out += " / " + payload.at("reason").get<std::string>();
    return out;
  }
  if (kind == "thought") {
    return "thought " + payload.at("icon").get<std::string>() + " " +
           payload.at("text").get<std::string>();
  }
  if (kind == "verdict" || kind == "alert" || kind == "breakglass") {
    return kind + " " + payload.at("verdict").get<std::string>();
  }
  if (kind == "egress") return "egress " + payload.at("endpoint").get<std::string>();
  if (kind == "status") {
    return "status " + payload.at("badge").get<std::string>() +
           " frames=" + std::to_string(payload.at("frames_captured").get<std::uint64_t>()) +
           " alerts=" + std::to_string(payload.at("alerts_count").get<std::uint64_t>());
  }
  if (kind == "auth-changed") {
    return std::string("auth-changed ") + (payload.at("signed_in").get<bool>() ? "true" : "false");
  }
  return kind + " " + event.payload;
}

inline std::vector<std::string> describe_all(const std::vector<RecordedEvent>& events) {
  std::vector<std::string> out;
  for (const auto& event : events) out.push_back(describe(event));
  return out;
}

// Runs programs for real (pair it with FakeTools) and remembers every program started
// without waiting, synchronously, so a test can assert on a detached start at once.
class SpyRunner final : public platform::ProcessRunner {
 public:
  [[nodiscard]] Result<platform::ProcessOutput> run(const std::string& program,
                                                    const std::vector<std::string>& args) override {
    return real_.run(program, args);
  }
  [[nodiscard]] Status spawn_detached(const std::string& program,
                                      const std::vector<std::string>& args) override {
    {
      std::lock_guard lock(mutex_);
      detached_.push_back({program, args});
    }
    return real_.spawn_detached(program, args);
  }
  struct Start {
    std::string program;
    std::vector<std::string> args;
  };
  [[nodiscard]] std::vector<Start> detached() const {
    std::lock_guard lock(mutex_);
    return detached_;
  }

 private:
  platform::PosixProcessRunner real_;
  mutable std::mutex mutex_;
  std::vector<Start> detached_;
};

}  // namespace sentrel::testing
