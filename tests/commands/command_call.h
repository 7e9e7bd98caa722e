#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "commands/command_table.h"
#include "platform/app_handle.h"
#include "platform/runtime.h"
#include "util/result.h"

namespace sentrel::testing {

// What became of one routed call.
struct CallOutcome {
  bool routed = false;
  bool answered = false;
  Result<std::string> reply = fail("no answer");

  [[nodiscard]] nlohmann::json result() const { return nlohmann::json::parse(reply.value()); }
};

// Routes one call the way the shell does and waits for its answer.
inline CallOutcome invoke(platform::AppHandle& app, const std::string& name,
                          nlohmann::json args = nlohmann::json::object(),
                          const std::string& window = "main",
                          std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto promise = std::make_shared<std::promise<Result<std::string>>>();
  auto answer = promise->get_future();
  platform::CommandCall call{name, std::move(args), window, [promise](Result<std::string> reply) {
                               promise->set_value(std::move(reply));
                             }};
  CallOutcome outcome;
  outcome.routed = dispatch_command(app, std::move(call));
  if (!outcome.routed) return outcome;
  if (answer.wait_for(timeout) == std::future_status::ready) {
    outcome.answered = true;
    outcome.reply = answer.get();
  }
  return outcome;
}

// Starts asynchronous work that reports through a completion, `start(completion)`, and
// waits for its outcome.
template <class T, class Start>
Result<T> await_outcome(Start start, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto outcome = promise->get_future();
  start(platform::Completion<T>(
      [promise](Result<T> value) { promise->set_value(std::move(value)); }));
  if (outcome.wait_for(timeout) != std::future_status::ready) return fail("no outcome in time");
  return outcome.get();
}

}  // namespace sentrel::testing
