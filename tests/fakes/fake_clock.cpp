#include "fakes/fake_clock.h"

namespace sentrel::testing {

void FakeClock::sleep_for(std::chrono::milliseconds duration) {
  std::function<void(std::chrono::milliseconds)> hook;
  {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(duration);
    hook = hook_;
  }
  now_ += static_cast<std::uint64_t>(duration.count());
  if (hook) hook(duration);
}

void FakeClock::on_sleep(std::function<void(std::chrono::milliseconds)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<std::chrono::milliseconds> FakeClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace sentrel::testing
