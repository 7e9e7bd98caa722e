#pragma once

#include "platform/clock.h"
#include "util/clock.h"

namespace sentrel::platform {

// The system's wall clock.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::uint64_t unix_ms() override { return util::unix_ms(); }
};

}  // namespace sentrel::platform
