#pragma once

#include <stdexcept>

#include "util/poisonable.h"

namespace sentrel::testing {

// Leaves the lock poisoned, as a holder that failed while holding it would.
template <class T>
void poison(Poisonable<T>& lock) {
  try {
    auto held = lock.lock();
    throw std::runtime_error("failure while holding the lock");
  } catch (const std::runtime_error&) {
  }
}

}  // namespace sentrel::testing
