#pragma once

#include <cstdint>

namespace sentrel::platform {

// Wall time, replaceable so that loops and timers can be tested by advancing a fake clock
// instead of waiting. Waiting itself is a timer of the runtime (platform/runtime.h).
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch; 0 before the epoch.
  [[nodiscard]] virtual std::uint64_t unix_ms() = 0;
};

}  // namespace sentrel::platform
