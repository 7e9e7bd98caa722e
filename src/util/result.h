#pragma once

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace sentrel {

// Every back-end operation answers a value or the system's human-readable error text.
template <class T>
using Result = tl::expected<T, std::string>;

using Status = Result<void>;

// Builds the error side of a Result: `return fail("lock: " + cause);`
inline tl::unexpected<std::string> fail(std::string message) {
  return tl::unexpected<std::string>(std::move(message));
}

inline Status ok() { return {}; }

}  // namespace sentrel
