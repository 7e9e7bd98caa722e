#pragma once

#include <stdexcept>
#include <utility>

#include "fakes/poisoned_lock.h"
#include "store/app_store.h"

namespace sentrel::store {

// Test-only reach into an AppStore: poison its lock the way a real fault would, or run
// something against the raw connection under the store's lock (fault injection with a
// trigger, a lowered SQLite limit, a corrupted row).
struct AppStoreTestAccess {
  static void poison(AppStore& store) { testing::poison(store.state_); }

  template <class Fn>
  static auto with_connection(AppStore& store, Fn&& fn) {
    auto guard = store.state_.lock();
    if (!guard) throw std::logic_error("store lock is poisoned");
    return std::forward<Fn>(fn)((*guard)->connection.get());
  }
};

}  // namespace sentrel::store
