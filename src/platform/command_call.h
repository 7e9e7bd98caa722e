#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "util/result.h"

namespace sentrel::platform {

// One command call from a page, as the shell hands it to the back end.
struct CommandCall {
  std::string name;      // the command name, compared byte for byte
  nlohmann::json args;   // the page's argument object (keys in snake_case)
  std::string window;    // label of the calling window; set by the shell, never by the page
  // Answers the call exactly once: the result as JSON text, or the error text with which
  // the page's call is rejected.
  std::function<void(Result<std::string>)> respond;
};

}  // namespace sentrel::platform
