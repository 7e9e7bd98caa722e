#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "fakes/fake_tools.h"
#include "fakes/temp_home.h"
#include "platform/runtime.h"

namespace sentrel::testing {

// Runs tasks at once on the calling thread and throws every blocking job away unrun, so
// that a command waiting for a job sees it end without a result.
class DroppingRuntime final : public platform::Runtime {
 public:
  void spawn(std::function<void()> task) override { task(); }
  void spawn_blocking(std::function<void()> /*job*/) override {}
};

// A shell word that prints `text` exactly: printf '%s' '<text>'.
inline std::string print_exactly(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return "printf '%s' " + quoted + "'";
}

// Waits until the fake tool has been called `count` times (for tools started without
// waiting); false after the time-out.
inline bool wait_for_calls(const FakeTools& tools, const std::string& name, std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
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
