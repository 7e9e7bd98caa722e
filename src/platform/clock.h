#pragma once

#include <chrono>
#include <cstdint>

namespace sentrel::platform {

// Wall time and waiting, replaceable so that loops and timers can be tested by
// advancing a fake clock instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch; 0 before the epoch.
  [[nodiscard]] virtual std::uint64_t unix_ms() = 0;
  // Blocks the calling thread for the duration.
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

}  // namespace sentrel::platform
