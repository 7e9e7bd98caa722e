#pragma once

#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "util/result.h"

namespace sentrel {

// The text a poisoned lock reports; callers prefix it with their own label ("lock: ", ...).
inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

// A mutex with the value it guards. When a holder leaves its guard because an exception
// is unwinding through it, the lock is marked poisoned for good: every later lock()
// reports the poisoning instead of handing out a value that may be half updated.
template <class T>
class Poisonable {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_at_lock_(other.exceptions_at_lock_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() {
      if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_lock_) {
        owner_->poisoned_ = true;
      }
    }

    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }
    const T& operator*() const { return owner_->value_; }
    const T* operator->() const { return &owner_->value_; }

    // Releases the lock before the guard goes out of scope.
    void unlock() {
      if (owner_ != nullptr) {
        owner_ = nullptr;
        lock_.unlock();
      }
    }

   private:
    friend class Poisonable;
    Guard(Poisonable* owner, std::unique_lock<std::mutex> lock)
        : owner_(owner), lock_(std::move(lock)), exceptions_at_lock_(std::uncaught_exceptions()) {}

    Poisonable* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_lock_;
  };

  Poisonable() = default;
  explicit Poisonable(T initial) : value_(std::move(initial)) {}
  Poisonable(const Poisonable&) = delete;
  Poisonable& operator=(const Poisonable&) = delete;

  // Waits for the lock. A poisoned lock is released again and reported as an error
  // holding kPoisonedLockText.
  [[nodiscard]] Result<Guard> lock() {
    std::unique_lock<std::mutex> held(mutex_);
    if (poisoned_) return fail(kPoisonedLockText);
    return Guard(this, std::move(held));
  }

  [[nodiscard]] bool is_poisoned() const {
    std::lock_guard<std::mutex> held(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
  bool poisoned_ = false;  // guarded by mutex_
};

}  // namespace sentrel
