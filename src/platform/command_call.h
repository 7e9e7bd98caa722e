#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "util/result.h"

namespace sentrel::platform {

// One command call from a page, as the shell hands it to the back end.
struct CommandCall {
  std::string name;     // the command name, compared byte for byte
  nlohmann::json args;  // the page's argument object (keys in snake_case)
  std::string window;   // label of the calling window; set by the shell, never by the page
  // Answers the call exactly once: the result as JSON text, or the error text with which
  // the page's call is rejected.
  std::function<void(Result<std::string>)> respond;
  // The argument object's own text as the page sent it, for readers that must see what
  // parsing drops (a repeated key); empty for a call made in code.
  std::string args_text{};
};

}  // namespace sentrel::platform
