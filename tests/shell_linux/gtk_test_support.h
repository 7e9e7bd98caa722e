#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace sentrel::testing {

// GTK on the test's display; false when there is none.
inline bool init_gtk() {
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

// Runs the default main loop until `done` answers true or the time runs out; answers
// `done()` at the end.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) g_usleep(2000);
  }
  return done();
}

}  // namespace sentrel::testing
