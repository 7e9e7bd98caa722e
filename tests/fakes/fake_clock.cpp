#include "fakes/fake_clock.h"

#include <algorithm>

namespace sentrel::testing {

struct FakeClock::Pending {
  std::uint64_t due = 0;  // on the clock's elapsed time
  std::chrono::milliseconds delay{0};
  std::function<void()> task;
};

// Cancelling takes the timer out of the clock's list.
class FakeClock::Handle final : public platform::Timer {
 public:
  Handle(FakeClock& clock, std::weak_ptr<Pending> pending)
      : clock_(clock), pending_(std::move(pending)) {}
  void cancel() override {
    const auto pending = pending_.lock();
    if (!pending) return;
    std::lock_guard lock(clock_.mutex_);
    std::erase(clock_.pending_, pending);
    clock_.changed_.notify_all();
  }

 private:
  FakeClock& clock_;
  std::weak_ptr<Pending> pending_;
};

namespace {

// The earliest due timer; of equal ones the first started.
template <class List>
auto earliest(List& pending) {
  return std::min_element(pending.begin(), pending.end(),
                          [](const auto& a, const auto& b) { return a->due < b->due; });
}

}  // namespace

void FakeClock::pass_time(std::uint64_t ms) {
  elapsed_ += ms;
  now_ += ms;
}

void FakeClock::advance(std::uint64_t ms) {
  std::uint64_t left = ms;
  while (true) {
    std::shared_ptr<Pending> due;
    {
      std::lock_guard lock(mutex_);
      const auto next = earliest(pending_);
      if (next == pending_.end() || (*next)->due > elapsed_ + left) {
        pass_time(left);
        break;
      }
      due = *next;
      pending_.erase(next);
      const std::uint64_t step = due->due > elapsed_ ? due->due - elapsed_ : 0;
      pass_time(step);
      left -= step;
    }
    changed_.notify_all();
    due->task();
  }
}

std::shared_ptr<platform::Timer> FakeClock::start_timer(std::chrono::milliseconds delay,
                                                        std::function<void()> task) {
  auto pending = std::make_shared<Pending>();
  const auto delay_ms = static_cast<std::uint64_t>(delay.count());
  pending->delay = delay;
  pending->task = std::move(task);
  {
    std::lock_guard lock(mutex_);
    pending->due = elapsed_ + delay_ms;
    pending_.push_back(pending);
    delays_.push_back(delay);
  }
  changed_.notify_all();
  return std::make_shared<Handle>(*this, pending);
}

std::optional<std::chrono::milliseconds> FakeClock::advance_to_next_timer() {
  std::lock_guard lock(mutex_);
  const auto next = earliest(pending_);
  if (next == pending_.end()) return std::nullopt;
  if ((*next)->due > elapsed_) pass_time((*next)->due - elapsed_);
  return (*next)->delay;
}

std::shared_ptr<FakeClock::Pending> FakeClock::take_due() {
  std::shared_ptr<Pending> due;
  {
    std::lock_guard lock(mutex_);
    const auto next = earliest(pending_);
    if (next == pending_.end() || (*next)->due > elapsed_) return nullptr;
    due = *next;
    pending_.erase(next);
  }
  changed_.notify_all();
  return due;
}

std::size_t FakeClock::run_due_timers() {
  std::size_t ran = 0;
  while (const auto due = take_due()) {
    due->task();
    ++ran;
  }
  return ran;
}

std::vector<std::chrono::milliseconds> FakeClock::timer_delays() const {
  std::lock_guard lock(mutex_);
  return delays_;
}

std::size_t FakeClock::pending_timers() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

bool FakeClock::wait_for_pending_timers(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return pending_.size() >= count; });
}

FakeTimerRuntime::FakeTimerRuntime(FakeClock& clock, std::unique_ptr<platform::Runtime> inner)
    : clock_(clock),
      inner_(std::move(inner)),
      alive_(std::make_shared<std::atomic<platform::Runtime*>>(inner_.get())) {}

FakeTimerRuntime::~FakeTimerRuntime() {
  alive_->store(nullptr);
  inner_.reset();
}

std::shared_ptr<platform::Timer> FakeTimerRuntime::start_timer(std::chrono::milliseconds delay,
                                                               std::function<void()> task) {
  return clock_.start_timer(delay, [alive = alive_, task = std::move(task)] {
    if (platform::Runtime* inner = alive->load()) inner->spawn(task);
  });
}

}  // namespace sentrel::testing
